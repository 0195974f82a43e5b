// The pages of sheet.h on cairo's SVG, PDF, PostScript and image surfaces;
// the PNG through libpng, which stores the resolution (cairo's PNG writer
// does not).
#include "platform/sheet/sheet.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/dos/cp437.h"

namespace sheet {
namespace {

constexpr Real kPi = 3.14159265358979323846;
constexpr size_t kWriteBlock = 65536;
// Figures of one path on a vector page: fewer, longer paths make smaller
// files and quicker viewers.
constexpr int kVectorBatch = 4096;
// Coordinates cairo holds safely, in its device units (24.8 fixed point
// reaches 2^23).
constexpr Real kDeviceReach = 1 << 21;

Real units_per_mm(const Layout& l) {
  switch (l.kind) {
    case Kind::Svg:
      return 1;  // the SVG's user unit is the millimetre
    case Kind::Png:
      return l.dpi / 25.4;
    default:
      return 72 / 25.4;
  }
}

std::string mm_text(Real v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  std::string t = b;
  while (t.find('.') != std::string::npos && (t.back() == '0' || t.back() == '.')) {
    bool dot = t.back() == '.';
    t.pop_back();
    if (dot) break;
  }
  return t;
}

// ---- Output through the DOS layer -------------------------------------------

void flush_out(Sheet& s) {
  if (s.out.empty()) return;
  if (s.error == 0) {
    uint32_t n = static_cast<uint32_t>(s.out.size()), written = 0;
    int e = dos::write(s.handle, s.out.data(), n, &written);
    if (e == 0 && written < n) e = dos::kDiskFull;
    s.error = e;
  }
  s.out.clear();
}

void put(Sheet& s, const void* data, size_t n) {
  if (s.error != 0) return;
  s.out.append(static_cast<const char*>(data), n);
  if (s.out.size() >= kWriteBlock) flush_out(s);
}

cairo_status_t cairo_write(void* closure, const unsigned char* data, unsigned int n) {
  Sheet& s = *static_cast<Sheet*>(closure);
  put(s, data, n);
  return s.error ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

void png_write(png_structp png, png_bytep data, png_size_t n) {
  put(*static_cast<Sheet*>(png_get_io_ptr(png)), data, n);
}

void png_flush(png_structp) {}

// The image as 8-bit grey, ink black on white, with the resolution in
// pixels per metre. Answers false when libpng failed.
bool write_png(Sheet& s, const unsigned char* alpha, int stride, int w, int h, std::vector<png_byte>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &s, png_write, png_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const png_uint_32 per_metre = static_cast<png_uint_32>(std::lround(s.layout.dpi / 0.0254));
  png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    const unsigned char* a = alpha + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < w; ++x) row[static_cast<size_t>(x)] = static_cast<png_byte>(255 - a[x]);
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// ---- Figures ------------------------------------------------------------------

// A point of the drawing in the surface's units. cairo is handed these
// rather than given a scale: untransformed paths go out quickest.
void page_point(const Sheet& s, Real x, Real y, Real* px, Real* py) {
  *px = s.unit * (s.layout.origin_x_mm + s.layout.scale * x);
  *py = s.unit * (s.layout.origin_y_mm + s.layout.scale * y);
}

bool finite(std::initializer_list<Real> values) {
  for (Real v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

void stroke(Sheet& s) {
  if (s.pending > 0) cairo_stroke(s.cr);
  s.pending = 0;
  s.chained = false;
}

// A figure joins the path. On a PNG every figure (a chain of lines as one)
// is stroked on its own: small strokes fill quickest.
void added(Sheet& s) {
  ++s.pending;
  if (s.layout.kind != Kind::Png && s.pending >= kVectorBatch) stroke(s);
}

// Which sides of the box a point lies beyond.
int outside(const Real (&box)[4], Real x, Real y) {
  return (x < box[0] ? 1 : 0) | (x > box[2] ? 2 : 0) | (y < box[1] ? 4 : 0) | (y > box[3] ? 8 : 0);
}

// Cuts a segment to the box (Cohen-Sutherland); false when nothing of it
// lies inside. A point cut is put on the side it crosses exactly, so that
// a line parallel to the axes keeps its place however far its ends lie.
bool clip(const Real (&box)[4], Real* x1, Real* y1, Real* x2, Real* y2) {
  int c1 = outside(box, *x1, *y1), c2 = outside(box, *x2, *y2);
  for (int step = 0; step < 8; ++step) {
    if (!(c1 | c2)) return true;
    if (c1 & c2) return false;
    const bool first = c1 != 0;
    const int c = first ? c1 : c2;
    Real x, y;
    if (c & 3) {
      x = c & 1 ? box[0] : box[2];
      y = *y1 + (x - *x1) / (*x2 - *x1) * (*y2 - *y1);
    } else {
      y = c & 4 ? box[1] : box[3];
      x = *x1 + (y - *y1) / (*y2 - *y1) * (*x2 - *x1);
    }
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // What is computed in the other direction stays within the box (a
    // point put on a side beyond the page's corner is off the page, which
    // the box exceeds by a page each way).
    x = std::min(std::max(x, box[0]), box[2]);
    y = std::min(std::max(y, box[1]), box[3]);
    if (first) {
      *x1 = x;
      *y1 = y;
      c1 = outside(box, x, y);
    } else {
      *x2 = x;
      *y2 = y;
      c2 = outside(box, x, y);
    }
  }
  return !(c1 | c2);
}

bool inside(const Sheet& s, Real x, Real y) { return x >= s.box[0] && x <= s.box[2] && y >= s.box[1] && y <= s.box[3]; }

// A segment in the surface's units.
void page_line(Sheet& s, Real x1, Real y1, Real x2, Real y2) {
  const bool joins = s.chained && x1 == s.chain_x && y1 == s.chain_y;
  const Real end_x = x2, end_y = y2;
  const bool whole_end = inside(s, x2, y2);
  if (!clip(s.box, &x1, &y1, &x2, &y2)) {
    s.chained = false;
    return;
  }
  if (joins && inside(s, x1, y1)) {
    cairo_line_to(s.cr, x2, y2);
  } else {
    if (s.layout.kind == Kind::Png) stroke(s);
    cairo_move_to(s.cr, x1, y1);
    cairo_line_to(s.cr, x2, y2);
    added(s);
  }
  s.chained = whole_end && s.pending > 0;
  s.chain_x = end_x;
  s.chain_y = end_y;
}

// Whether a circle can be drawn: its radius within reach and its square
// touching the box.
bool circle_fits(const Sheet& s, Real cx, Real cy, Real r) {
  return r <= s.max_radius && cx + r >= s.box[0] && cx - r <= s.box[2] && cy + r >= s.box[1] && cy - r <= s.box[3];
}

// An arc in the surface's units, counter-clockwise as seen from `from` degrees
// over `sweep` degrees (cairo's angles grow clockwise on a page whose y
// goes down).
void page_arc(Sheet& s, Real cx, Real cy, Real r, Real from, Real sweep) {
  if (s.layout.kind == Kind::Png) stroke(s);
  s.chained = false;
  cairo_new_sub_path(s.cr);
  const Real a = -from * kPi / 180;
  cairo_arc_negative(s.cr, cx, cy, r, a, a - sweep * kPi / 180);
  added(s);
}

}  // namespace

void sheet_png_size(const Layout& l, long long* width, long long* height) {
  auto side = [&](Real mm) {
    Real px = std::round(mm / 25.4 * l.dpi);
    return px < 1 ? 1LL : px > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(px);
  };
  *width = side(l.width_mm);
  *height = side(l.height_mm);
}

std::string sheet_check(const Layout& l) {
  auto good = [](Real v) { return std::isfinite(v) && v > 0; };
  if (!good(l.width_mm) || !good(l.height_mm) || l.width_mm > kMaxPageMm || l.height_mm > kMaxPageMm)
    return T("Seite von ") + mm_text(l.width_mm) + " x " + mm_text(l.height_mm) +
           T(" mm nicht möglich (erlaubt über 0 bis 5080 mm je Seite)");
  if (!good(l.scale) || !std::isfinite(l.origin_x_mm) || !std::isfinite(l.origin_y_mm))
    return T("Maßstab der Seite nicht möglich");
  if (!good(l.line_mm)) return T("Strichbreite muss größer als 0 sein");
  if (l.kind == Kind::Png) {
    if (l.dpi < 1) return T("Auflösung muss mindestens 1 dpi sein");
    long long w, h;
    sheet_png_size(l, &w, &h);
    if (w > kMaxPixelsSide || h > kMaxPixelsSide || w * h > kMaxPixels)
      return T("Bild von ") + std::to_string(w) + " x " + std::to_string(h) +
             T(" Punkten zu groß (höchstens 32767 je Seite und 268435456 in allem)");
  }
  return "";
}

namespace {

// The surface of a page of the layout's kind, writing through the sheet's
// file (a PNG is drawn in memory and written at the end).
void create_surface(Sheet& s, const Layout& l, Real u) {
  // A page in points to a thousandth, so that a whole number of them (US
  // Letter's 612) stays whole rather than a hair above it.
  const Real pw = std::round(l.width_mm * u * 1000) / 1000, ph = std::round(l.height_mm * u * 1000) / 1000;
  switch (l.kind) {
    case Kind::Svg:
      s.surface = cairo_svg_surface_create_for_stream(cairo_write, &s, l.width_mm, l.height_mm);
      cairo_svg_surface_set_document_unit(s.surface, CAIRO_SVG_UNIT_MM);
      break;
    case Kind::Pdf:
      s.surface = cairo_pdf_surface_create_for_stream(cairo_write, &s, pw, ph);
      cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_CREATOR, "ZEVANORT zevconv");
      if (!l.title.empty())
        cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_TITLE, cp437::to_utf8(l.title).c_str());
      break;
    case Kind::Eps: {
      s.surface = cairo_ps_surface_create_for_stream(cairo_write, &s, pw, ph);
      cairo_ps_surface_restrict_to_level(s.surface, CAIRO_PS_LEVEL_2);
      cairo_ps_surface_set_eps(s.surface, 1);
      // A DSC comment is plain ASCII.
      std::string title;
      for (char c : l.title) title += c >= 0x20 && c < 0x7F ? c : '?';
      if (!title.empty()) cairo_ps_surface_dsc_comment(s.surface, ("%%Title: " + title).c_str());
      break;
    }
    case Kind::Png: {
      long long w, h;
      sheet_png_size(l, &w, &h);
      s.surface = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(w), static_cast<int>(h));
      break;
    }
  }
}

// Black round strokes of the layout's width, and the box round the page
// that figures are kept inside.
void set_pen(Sheet& s, const Layout& l, Real u) {
  cairo_set_source_rgb(s.cr, 0, 0, 0);
  cairo_set_line_width(s.cr, l.line_mm * u);
  cairo_set_line_cap(s.cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(s.cr, CAIRO_LINE_JOIN_ROUND);
  const Real w = l.width_mm * u, h = l.height_mm * u, m = l.line_mm * u;
  s.box[0] = -w - m;
  s.box[1] = -h - m;
  s.box[2] = 2 * w + m;
  s.box[3] = 2 * h + m;
}

}  // namespace

int sheet_begin(Sheet& s, const Layout& l, std::string_view dos_path, std::string* why, dos::Handle file) {
  sheet_discard(s);
  s = Sheet{};
  s.layout = l;
  if (file >= 0) {
    s.handle = file;
    s.owned = false;
  } else if (int e = dos::create(dos_path, &s.handle)) {
    s.handle = -1;
    return e;
  }
  s.open = true;
  const Real u = units_per_mm(l);
  create_surface(s, l, u);
  s.cr = cairo_create(s.surface);
  if (cairo_status_t st = cairo_status(s.cr)) {
    *why = cairo_status_to_string(st);
    sheet_discard(s);
    return st == CAIRO_STATUS_NO_MEMORY ? dos::kInsufficientMemory : -1;
  }
  // Curves as close as a tenth of a point (of a pixel on a PNG).
  s.unit = u;
  cairo_set_tolerance(s.cr, l.kind == Kind::Png ? 0.1 : 0.1 / (72 / 25.4) * u);
  if (l.kind == Kind::Eps) {
    // The EPS is the sheet of paper: white all over, so that its bounding
    // box is the whole page, as cairo takes it from what is painted.
    cairo_set_source_rgb(s.cr, 1, 1, 1);
    cairo_paint(s.cr);
  }
  set_pen(s, l, u);
  s.max_radius = kDeviceReach;
  return 0;
}

void sheet_line(Sheet& s, Real x1, Real y1, Real x2, Real y2) {
  if (!s.cr) return;
  page_point(s, x1, y1, &x1, &y1);
  page_point(s, x2, y2, &x2, &y2);
  if (!finite({x1, y1, x2, y2})) {
    s.chained = false;
    return;
  }
  page_line(s, x1, y1, x2, y2);
}

void sheet_rectangle(Sheet& s, Real x1, Real y1, Real x2, Real y2) {
  if (!s.cr) return;
  page_point(s, x1, y1, &x1, &y1);
  page_point(s, x2, y2, &x2, &y2);
  s.chained = false;
  if (!finite({x1, y1, x2, y2})) return;
  if (inside(s, x1, y1) && inside(s, x2, y2)) {
    if (s.layout.kind == Kind::Png) stroke(s);
    cairo_move_to(s.cr, x1, y1);
    cairo_line_to(s.cr, x2, y1);
    cairo_line_to(s.cr, x2, y2);
    cairo_line_to(s.cr, x1, y2);
    cairo_close_path(s.cr);
    added(s);
    s.chained = false;
    return;
  }
  // Partly far off the page: its sides one by one, each cut.
  const Real side[4][4] = {{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
  for (const auto& e : side) {
    s.chained = false;
    page_line(s, e[0], e[1], e[2], e[3]);
  }
  s.chained = false;
}

void sheet_circle(Sheet& s, Real cx, Real cy, Real r) {
  if (!s.cr) return;
  page_point(s, cx, cy, &cx, &cy);
  r = std::fabs(r * s.layout.scale * s.unit);
  s.chained = false;
  if (!finite({cx, cy, r}) || !circle_fits(s, cx, cy, r)) return;
  page_arc(s, cx, cy, r, 0, 360);
}

void sheet_arc(Sheet& s, Real cx, Real cy, Real r, Real a1, Real a2) {
  if (!s.cr) return;
  s.chained = false;
  page_point(s, cx, cy, &cx, &cy);
  r *= s.layout.scale * s.unit;
  if (!finite({cx, cy, r, a1, a2})) return;
  sheet_arc_normal(&r, &a1, &a2);
  const Real sweep = a2 - a1;
  if (sweep == 0 || !circle_fits(s, cx, cy, r)) return;
  page_arc(s, cx, cy, r, std::fmod(a1, 360), sweep >= 360 ? 360 : sweep);
}

int sheet_end(Sheet& s, std::string* why) {
  if (!s.open) return 0;
  if (!s.cr) {
    sheet_discard(s);
    return -1;
  }
  stroke(s);
  cairo_status_t st = cairo_status(s.cr);
  cairo_destroy(s.cr);
  s.cr = nullptr;
  bool png_ok = true;
  if (s.layout.kind == Kind::Png) {
    cairo_surface_flush(s.surface);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(s.surface);
    if (st == CAIRO_STATUS_SUCCESS) {
      const int w = cairo_image_surface_get_width(s.surface), h = cairo_image_surface_get_height(s.surface);
      std::vector<png_byte> row(static_cast<size_t>(w));
      png_ok =
          write_png(s, cairo_image_surface_get_data(s.surface), cairo_image_surface_get_stride(s.surface), w, h, row);
    }
  } else {
    cairo_surface_finish(s.surface);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(s.surface);
  }
  cairo_surface_destroy(s.surface);
  s.surface = nullptr;
  flush_out(s);
  int e = s.error;
  int c = s.owned ? dos::close(s.handle) : 0;
  s.handle = -1;
  s.open = false;
  if (e != 0) return e;
  if (st == CAIRO_STATUS_NO_MEMORY) return dos::kInsufficientMemory;
  if (st != CAIRO_STATUS_SUCCESS) {
    *why = cairo_status_to_string(st);
    return -1;
  }
  if (!png_ok) {
    *why = "libpng failed";
    return -1;
  }
  return c;
}

void sheet_discard(Sheet& s) {
  if (s.cr) cairo_destroy(s.cr);
  if (s.surface) {
    // Finishing would still write; the file is given up.
    s.error = s.error ? s.error : dos::kWriteFault;
    cairo_surface_destroy(s.surface);
  }
  s.cr = nullptr;
  s.surface = nullptr;
  s.out.clear();
  if (s.open && s.owned) dos::close(s.handle);
  s.handle = -1;
  s.open = false;
}

}  // namespace sheet
