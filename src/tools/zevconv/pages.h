// zevconv's page formats: SVG, PDF, EPS and PNG at true size (one
// millimetre of the drawing is one millimetre on the page), drawn through
// the platform's sheet adapter from the records of the drawing reader.
//
// The page is the tracing area of table.inf, or with --fit-drawing the box
// around the figures and a margin. With --paper a PDF or EPS gets a page of
// that size instead, the drawing centred on it at true size, turned to
// landscape when that fits better; a drawing larger than the paper is
// refused, or with --fit made smaller to fit.
#pragma once

#include <string>

#include "common/runtime.h"
#include "exchange/zev_graph.h"
#include "platform/sheet/sheet.h"

namespace zevconv {

using rt::Real;

struct PageOptions {
  Real line_mm = 0.25;
  int dpi = 300;
  bool fit_drawing = false;
  // --paper: its name for messages ("" without one) and its size as given.
  std::string paper;
  Real paper_w = 0, paper_h = 0;
  bool fit = false;
};

// The margin around the figures with --fit-drawing, in millimetres.
constexpr Real kFitMargin = 2;

// The values of --paper, --line-width and --dpi; each answers "" or the
// usage error (CP437).
std::string parse_paper(const std::string& text, PageOptions* o);
std::string parse_line_width(const std::string& text, PageOptions* o);
std::string parse_dpi(const std::string& text, PageOptions* o);
// A whole number of one to max_figures figures (at most 9), nothing else.
bool small_number(const std::string& text, size_t max_figures, int* n);

// The box around the figures of a drawing, in drawing millimetres: the
// lines' ends, the rectangles' corners, and the circles and arcs as far as
// they reach. Figures with numbers that are not finite are left out.
struct Extent {
  bool any = false;
  Real x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
void extent_add(Extent& e, const zev_graph::DrawingRecord& rec);

// The page of one format for a drawing: "" and its layout (title not
// set), or why the format cannot be written for it. figures is the
// drawing's extent with --fit-drawing (null otherwise). A page made smaller
// to fit the paper leaves a line for the user in *note.
std::string page_layout(sheet::Kind kind, const PageOptions& o, const zev_graph::TabletCalibration& cal,
                        const Extent* figures, sheet::Layout* l, std::string* note);

// One record on a page: rectangle, line, circle or arc; other letters draw
// nothing.
void draw_on_sheet(sheet::Sheet& s, const zev_graph::DrawingRecord& rec);

}  // namespace zevconv
