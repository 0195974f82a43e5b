/*
 * Works out the page for a drawing and draws its records there. The parsers fill PageOptions,
 * extent_add grows a box record by record, and page_layout turns options, calibration and box into
 * a sheet::Layout. The box must therefore be complete before the layout is asked for.
 * draw_on_sheet then passes single records to the sheet in drawing coordinates, leaving scale and
 * origin to the layout. Lengths are millimetres and y runs downwards.
 */
#include "tools/zevconv/pages.h"

#include <cmath>
#include <cstdio>

#include "common/numtext.h"
#include "platform/dos/cp437.h"

namespace zevconv {
namespace {

constexpr Real kPi = 3.14159265358979323846;

// Sizes are listed upright; page_layout tries the turned sheet itself, so no landscape entries are
// needed.
struct Paper {
  const char* name;  // as typed, small letters
  const char* shown;
  Real w, h;
};
constexpr Paper kPapers[] = {
    {"a4", "A4", 210, 297},
    {"a3", "A3", 297, 420},
    {"letter", "Letter", 215.9, 279.4},
};

// Changes A to Z only, so the bytes of other UTF-8 characters pass through untouched.
std::string lower(std::string t) {
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return t;
}

std::string quoted(const std::string& utf8) { return "\"" + cp437::from_utf8(utf8) + "\""; }

// A number for a message: at most two decimals, trailing zeros dropped.
std::string num(Real v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  std::string t = b;
  // Zeros may go only behind a decimal point: "215.90" becomes "215.9" and "297.00" becomes "297".
  // Text without a point, such as "inf" for a size that is refused, stays as it is.
  if (t.find('.') != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  return t;
}

std::string size_text(Real w, Real h) { return num(w) + " x " + num(h) + " mm"; }

bool positive_real(const std::string& text, Real* v) {
  double d = 0;
  // Written as !(d > 0) so that a NaN is refused too. *v keeps its old value on failure.
  if (text.empty() || text[0] == ' ' || !rt::val_real(text, &d) || !(d > 0) || !std::isfinite(d)) return false;
  *v = d;
  return true;
}

void include(Extent& e, Real x, Real y) {
  // The first point sets both corners. Otherwise the zeros an Extent starts with would pull the
  // box to the origin.
  if (!e.any) {
    e.any = true;
    e.x0 = e.x1 = x;
    e.y0 = e.y1 = y;
    return;
  }
  e.x0 = std::min(e.x0, x);
  e.x1 = std::max(e.x1, x);
  e.y0 = std::min(e.y0, y);
  e.y1 = std::max(e.y1, y);
}

bool finite(std::initializer_list<Real> values) {
  for (Real v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// The point of a circle at an angle, counter-clockwise as seen (y down).
void arc_point(Real cx, Real cy, Real r, Real deg, Real* x, Real* y) {
  *x = cx + r * std::cos(deg * kPi / 180);
  *y = cy - r * std::sin(deg * kPi / 180);
}

// An orientation of the paper and how the drawing sits on it.
struct Fit {
  Real w, h;       // the page
  Real scale;      // 1 at true size
  bool fits;       // at true size
  bool landscape;  // wider than high
};

}  // namespace

std::string parse_paper(const std::string& text, PageOptions* o) {
  const std::string t = lower(text);
  for (const Paper& p : kPapers) {
    if (t != p.name) continue;
    o->paper = p.shown;
    o->paper_w = p.w;
    o->paper_h = p.h;
    return "";
  }
  // The text is already in small letters, so "210X297" splits as well.
  size_t x = t.find('x');
  Real w = 0, h = 0;
  if (x == std::string::npos || !positive_real(t.substr(0, x), &w) || !positive_real(t.substr(x + 1), &h) ||
      w > sheet::kMaxPageMm || h > sheet::kMaxPageMm)
    return T("--paper braucht a4, a3, letter oder BREITExHÖHE in Millimetern (bis 5080), nicht ") + quoted(text);
  // A non-empty paper is what marks --paper as given, so a typed size gets a name too: "100x150"
  // becomes "100 x 150 mm".
  o->paper = size_text(w, h);
  o->paper_w = w;
  o->paper_h = h;
  return "";
}

std::string parse_line_width(const std::string& text, PageOptions* o) {
  Real w = 0;
  if (!positive_real(text, &w) || w > 100)
    return T("--line-width braucht eine Strichbreite in Millimetern, größer als 0 und bis 100, nicht ") + quoted(text);
  o->line_mm = w;
  return "";
}

bool small_number(const std::string& text, size_t max_figures, int* n) {
  *n = 0;
  // Signs, blanks and points are refused, leading zeros are not: "0012" is 12. Nine figures reach
  // 999999999, which still fits an int; a larger max_figures could overflow.
  if (text.empty() || text.size() > max_figures) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    *n = *n * 10 + (c - '0');  // at most a few figures: no overflow
  }
  return true;
}

std::string parse_dpi(const std::string& text, PageOptions* o) {
  int n = 0;
  if (!small_number(text, 5, &n) || n < 1 || n > 9600)
    return T("--dpi braucht eine Zahl von 1 bis 9600, nicht ") + quoted(text);
  o->dpi = n;
  return "";
}

void extent_add(Extent& e, const zev_graph::DrawingRecord& rec) {
  const Real* n = rec.n;
  switch (rec.figure) {
    case 'L':
    case 'R':
      if (!finite({n[0], n[1], n[2], n[3]})) return;
      include(e, n[0], n[1]);
      include(e, n[2], n[3]);
      return;
    case 'K': {
      // A negative radius would swap the corners only in part of the reasoning below, so the size
      // alone is used.
      const Real r = std::fabs(n[2]);
      if (!finite({n[0], n[1], r})) return;
      include(e, n[0] - r, n[1] - r);
      include(e, n[0] + r, n[1] + r);
      return;
    }
    case 'B': {
      Real cx = n[0], cy = n[1], a1 = n[2], a2 = n[3], r = rec.r;
      if (!finite({cx, cy, a1, a2, r})) return;
      // Must come before the sweep is taken: from here on the code relies on a2 - a1 being the
      // counter-clockwise sweep.
      sheet::sheet_arc_normal(&r, &a1, &a2);  // as the sheet draws it
      const Real sweep = a2 - a1;
      if (sweep == 0) return;
      if (sweep >= 360) {
        include(e, cx - r, cy - r);
        include(e, cx + r, cy + r);
        return;
      }
      Real x, y;
      arc_point(cx, cy, r, a1, &x, &y);
      include(e, x, y);
      arc_point(cx, cy, r, a2, &x, &y);
      include(e, x, y);
      // The quarter points the arc passes.
      const Real from = std::fmod(std::fmod(a1, 360) + 360, 360);
      // An arc can reach beyond its ends only at multiples of 90 degrees. The start lies within
      // one turn and the sweep is below 360, so the end stays under 720 and eight steps suffice.
      // From -30 to 60 the start becomes 330 and the end 420, so 360 is passed and the rightmost
      // point is added.
      for (int q = 0; q < 8; ++q) {
        const Real at = 90.0 * q;
        if (at > from && at < from + sweep) {
          arc_point(cx, cy, r, at, &x, &y);
          include(e, x, y);
        }
      }
      return;
    }
    default:
      return;
  }
}

std::string page_layout(sheet::Kind kind, const PageOptions& o, const zev_graph::TabletCalibration& cal,
                        const Extent* figures, sheet::Layout* l, std::string* note) {
  note->clear();
  // What is shown, in drawing millimetres.
  Real x0 = 0, y0 = 0, w = cal.width_mm, h = cal.height_mm;
  // A drawing without a measurable figure has no box and falls back to the tracing area. Only in
  // that case must the calibration's size be positive.
  if (figures && figures->any) {
    // The margin goes on both sides: figures from 10 to 60 give x0 = 8 and w = 54.
    x0 = figures->x0 - kFitMargin;
    y0 = figures->y0 - kFitMargin;
    w = figures->x1 - figures->x0 + 2 * kFitMargin;
    h = figures->y1 - figures->y0 + 2 * kFitMargin;
  } else if (!(w > 0) || !(h > 0)) {
    return T("Breite und Höhe der Digitizer-Fläche müssen größer als 0 sein");
  }
  if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(x0) || !std::isfinite(y0) || w > sheet::kMaxPageMm ||
      h > sheet::kMaxPageMm)
    return T("Zeichnung von ") + size_text(w, h) + T(" zu groß (höchstens 5080 mm je Seite)");
  *l = sheet::Layout{};
  l->kind = kind;
  l->line_mm = o.line_mm;
  l->dpi = o.dpi;
  // SVG and PNG ignore the paper, so one run can give a PDF on A4 and a PNG of the drawing's own
  // size.
  const bool paper = !o.paper.empty() && (kind == sheet::Kind::Pdf || kind == sheet::Kind::Eps);
  if (!paper) {
    l->width_mm = w;
    l->height_mm = h;
    // The origin is where the drawing's zero point lands on the page. With x0 = 8 it is -8, so a
    // figure at 10 lands at 2, just inside the margin.
    l->origin_x_mm = -x0;
    l->origin_y_mm = -y0;
    return sheet::sheet_check(*l);
  }
  // The paper either way round; at true size where it fits, in the
  // orientation of the drawing when both do.
  const Real slack = 1 + 1e-9;
  // The tighter side decides the scale, and the slack keeps rounding from refusing a drawing
  // exactly as large as the paper. Where it fits, the scale is set to 1, since the ratio may
  // exceed 1 and would enlarge the drawing.
  auto fit = [&](Real pw, Real ph) {
    Fit f{pw, ph, std::min(pw / w, ph / h), w <= pw * slack && h <= ph * slack, pw > ph};
    if (f.fits) f.scale = 1;
    return f;
  };
  const Fit a = fit(o.paper_w, o.paper_h), b = fit(o.paper_h, o.paper_w);
  const bool wide = w > h;
  const Fit* best;
  // When neither way fits, the larger scale wins and the drawing's own orientation breaks a tie. A
  // drawing of 420 x 297 on A4 gets 0.5 upright and about 0.707 turned, so it is turned.
  if (a.fits && b.fits) best = a.landscape == wide ? &a : &b;
  else if (a.fits || b.fits) best = a.fits ? &a : &b;
  else best = a.scale > b.scale || (a.scale == b.scale && a.landscape == wide) ? &a : &b;
  const char* way = best->landscape ? " quer" : best->w < best->h ? " hoch" : "";
  // The percentage in the note is rounded down to a tenth, so a scale of 0.9999 shows as 99.9 and
  // not as 100.
  if (!best->fits) {
    if (!o.fit)
      return T("Zeichnung von ") + size_text(w, h) + T(" passt nicht auf ") + o.paper +
             T("; --fit verkleinert sie auf die Seite");
    *note = T("auf ") + o.paper + way + T(" verkleinert auf ") + num(std::floor(best->scale * 1000) / 10) + " %";
  }
  l->width_mm = best->w;
  l->height_mm = best->h;
  l->scale = best->scale;
  // Half the free space, less the scaled start of the box. On a page 210 wide, w = 54 and x0 = 8
  // at true size give 78 - 8 = 70, so the box begins at 78.
  l->origin_x_mm = (best->w - best->scale * w) / 2 - best->scale * x0;
  l->origin_y_mm = (best->h - best->scale * h) / 2 - best->scale * y0;
  return sheet::sheet_check(*l);
}

void draw_on_sheet(sheet::Sheet& s, const zev_graph::DrawingRecord& rec) {
  const Real* n = rec.n;
  // Keep these letters in step with extent_add, or --fit-drawing would size the page without a
  // figure that is drawn. An arc takes its radius from rec.r, because n[2] and n[3] hold its
  // angles.
  switch (rec.figure) {
    case 'L':
      sheet::sheet_line(s, n[0], n[1], n[2], n[3]);
      break;
    case 'R':
      sheet::sheet_rectangle(s, n[0], n[1], n[2], n[3]);
      break;
    case 'K':
      sheet::sheet_circle(s, n[0], n[1], n[2]);
      break;
    case 'B':
      sheet::sheet_arc(s, n[0], n[1], rec.r, n[2], n[3]);
      break;
    default:
      break;
  }
}

}  // namespace zevconv
