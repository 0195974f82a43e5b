// The object snap: the point of a figure nearest to the pointer within
// reach, of the kinds geometrie names (end points and corners, midpoints,
// centres, and where two figures cross).
#pragma once

#include <cstddef>

#include "programs/tablet/geometrie.h"

namespace fang {

struct Treffer {
  bool gefunden = false;
  geometrie::P p;
  geometrie::Fang art = geometrie::Fang::kEndpunkt;
};

// The snap point nearest to p within t millimetres; records for which
// ausser answers true are left out (those being moved). Of two points as
// near, an end point, a midpoint or a centre goes before an intersection.
Treffer suchen(geometrie::P p, double t, bool (*ausser)(size_t) = nullptr);

}  // namespace fang
