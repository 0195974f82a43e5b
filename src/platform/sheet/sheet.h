// Pages for today's viewers and printers: a drawing's figures as SVG, PDF,
// EPS or PNG, drawn by cairo and written through the DOS layer.
//
// The caller lays the page out: its size in millimetres and where the
// drawing lies on it (page = origin + scale x drawing; scale 1 is true
// size). Figures come in drawing millimetres, the origin top left, y
// downwards, angles in degrees counter-clockwise as seen, as the drawing
// file has them; the page shows them the same way up. Arcs and circles stay
// curves (cairo's Bézier curves), lines are round-capped like a pen's.
//
// Units of the files: SVG in millimetres (width, height and viewBox), PDF
// and EPS in points (72 / 25.4 a millimetre, the EPS bounding box the whole
// page, which it paints white), PNG black on white in 8-bit grey, its
// resolution stored in the file.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/dos/dos.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace sheet {

using Real = double;

enum class Kind { Svg, Pdf, Eps, Png };

struct Layout {
  Kind kind = Kind::Svg;
  Real width_mm = 0, height_mm = 0;       // the page
  Real scale = 1;                         // page millimetres per drawing millimetre
  Real origin_x_mm = 0, origin_y_mm = 0;  // where the drawing's (0, 0) lies on the page
  Real line_mm = 0.25;                    // width of every line on the page
  int dpi = 300;                          // PNG: pixels per inch
  std::string title;                      // CP437: the title of a PDF or EPS
};

// The largest page side, 200 inches (the largest page of a PDF), and the
// largest PNG: 32767 pixels a side, 2^28 pixels in all.
constexpr Real kMaxPageMm = 5080;
constexpr int kMaxPixelsSide = 32767;
constexpr long long kMaxPixels = 1LL << 28;

// The PNG's size in pixels: the page at its resolution, at least 1 x 1.
void sheet_png_size(const Layout& l, long long* width, long long* height);

// "" when the layout can be drawn, else why not (CP437).
std::string sheet_check(const Layout& l);

// One page being drawn. It must stay where it is while it is open (cairo
// writes through it).
struct Sheet {
  Layout layout;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  dos::Handle handle = -1;
  bool open = false;
  bool owned = true;  // the file was created here, and is closed here
  int error = 0;      // DOS error of a write; later bytes are dropped
  std::string out;    // bytes not yet written
  // The path being built: figures not yet stroked, and the end of the last
  // line, where a line going on from it joins it.
  int pending = 0;
  bool chained = false;
  Real chain_x = 0, chain_y = 0;
  // Figures are kept inside this box round the page and circles below this
  // radius, so that cairo's fixed-point numbers hold them; what lies beyond
  // is far off the page. In the surface's units, `unit` to a millimetre.
  Real unit = 1;
  Real box[4] = {0, 0, 0, 0};
  Real max_radius = 0;
};

// Creates the file (a DOS path) and begins the page. Answers 0, the DOS
// error of the create, or -1 when cairo could not begin (*why says why, in
// cairo's English). Given a handle, the page goes into that file instead (a
// replacement's temporary file, which the caller opened and closes; the
// path then only names it).
int sheet_begin(Sheet& s, const Layout& l, std::string_view dos_path, std::string* why, dos::Handle file = -1);

// The figures, in drawing millimetres. A figure with a number that is not
// finite is left out.
void sheet_line(Sheet& s, Real x1, Real y1, Real x2, Real y2);
void sheet_rectangle(Sheet& s, Real x1, Real y1, Real x2, Real y2);
void sheet_circle(Sheet& s, Real cx, Real cy, Real r);
// Counter-clockwise from a1 to a2 (exchanged when a2 is the smaller); a
// sweep of 360 degrees or more is the whole circle. A negative radius
// reaches the opposite points, as the raster converters draw it.
void sheet_arc(Sheet& s, Real cx, Real cy, Real r, Real a1, Real a2);
// An arc as sheet_arc takes it: a negative radius turned into the opposite
// points (both angles 180 degrees on), then the smaller angle first.
inline void sheet_arc_normal(Real* r, Real* a1, Real* a2) {
  if (*r < 0) {
    *r = -*r;
    *a1 += 180;
    *a2 += 180;
  }
  if (*a2 < *a1) std::swap(*a1, *a2);
}

// Finishes the page, writes the rest and closes the file (unless the caller
// gave it). Answers 0, the
// DOS error of a write (39 for a full disk) or of the close, or -1 with *why.
// The file stays; the caller removes a file that failed.
int sheet_end(Sheet& s, std::string* why);
// Closes without finishing (the file stays, unfinished).
void sheet_discard(Sheet& s);

}  // namespace sheet
