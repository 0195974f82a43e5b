// The search grid: which records lie near a point, without looking at every
// record. A hierarchy of uniform grids over the tracing area, each level's
// cells twice as large as the level's below; a record lies in one cell of
// the level whose cells are at least as large as its outline, the cell of
// its outline's centre (so it reaches at most half a cell beyond it). A
// search looks at a few cells around the point on each level. Records that
// changed since the grid was built, and those whose centre lies beyond the
// area, are kept in a list of their own and looked at one by one; when that
// list grows long the grid is built anew, at the next search.
//
// Memory: 8 bytes a record (its number and its outline, coarsely), and the
// cells of the levels (a few hundred kilobytes, whatever the drawing's
// size).
#pragma once

#include <cstdint>
#include <vector>

namespace suchnetz {

// The records whose outline, widened by t millimetres on every side, holds
// the point (x, y) (the drawing file's millimetres), each once, in no
// particular order.
void nahe(double x, double y, double t, std::vector<uint32_t>& out);
// The records whose outline meets the box from (x1, y1) to (x2, y2).
void im_kasten(double x1, double y1, double x2, double y2, std::vector<uint32_t>& out);

// The grid is built for the area of flaeche (its millimetres); after a
// change of the area, and for tests.
void reset();

}  // namespace suchnetz
