// The selection: which records are chosen for an edit, found by a click
// near a figure (the nearest within reach wins) or by a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "programs/tablet/geometrie.h"

namespace auswahl {

bool gewaehlt(size_t nr);
size_t anzahl();
// The chosen records in their order.
std::vector<uint32_t> liste();
void setzen(size_t nr, bool an);
void leeren();

// The record whose line passes nearest to p within t millimetres (the
// later one of two as near: it is drawn over the other); -1 for none.
long treffer(geometrie::P p, double t);
// The records whose outline lies wholly in the box.
void im_rahmen(const geometrie::Umriss& box, std::vector<uint32_t>& out);

void reset();

}  // namespace auswahl
