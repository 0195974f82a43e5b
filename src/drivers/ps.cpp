#include "drivers/ps.h"

#include <cstring>
#include <string>

#include "common/files.h"
#include "common/numtext.h"
#include "common/runtime.h"
#include "platform/dos/console.h"

namespace drv_ps {
namespace {

const char* const kPrologue[] = {
    "%!PS-Adobe-1.0",
    "%%Creator: ROZUVEV",
    "%%Title: Ausgabe der KVL",
    "%%Pages: 1",
    "%%BoundingBox: 1 1 5600 7700",
    "%%EndComments",
    "%%EndProlog",
    "%%Page: 0 1",
    "newpath",
    ".1 .1 scale",
    "5 setlinewidth",
};

// Dash patterns of line types 0 to 15.
const char* const kDash[16] = {
    "[] 0 setdash",
    "[40 10 20 10] 0 setdash",
    "[20 20] 0 setdash",
    "[10 10] 0 setdash",
    "[10 10 20 10] 0 setdash",
    "[30 30] 0 setdash",
    "[40 40] 0 setdash",
    "[30 10 40 10] 0 setdash",
    "[35 35] 0 setdash",
    "[15 20 15 20] 0 setdash",
    "[15 10 15 20] 0 setdash",
    "[35 10 25 20] 0 setdash",
    "[] 0 setdash",
    "[5 20] 0 setdash",
    "[25 5 5 5] 0 setdash",
    "[5 20 5 20] 0 setdash",
};

// The drawing stands 200 units in from the lower left corner.
constexpr int32_t kMargin = 200;

State& st(drv::Driver& d) { return *static_cast<State*>(d.state); }

// PostScript lines end with LF CR.
void line(drv::Driver& d, std::string_view text) {
  drv::bf_put(d.out, text);
  drv::bf_put(d.out, "\n\r");
}

void defaults(drv::Driver& d) {
  st(d).cur_x = st(d).cur_y = 200;
  st(d).have_point = false;
}

void head(drv::Driver& d) {
  for (const char* l : kPrologue) line(d, l);
}

void tail(drv::Driver& d) {
  line(d, "stroke");
  line(d, "showpage");
}

// A move or draw: each segment is stroked at once and the path restarts at
// its end point. A call to the current point writes nothing. The three
// lines are written straight into the file's buffer, the point formatted
// once and copied.
void path_to(drv::Driver& d, int16_t x, int16_t y, bool draw) {
  State& s = st(d);
  if (s.have_point && x == s.cur_x && y == s.cur_y) return;
  if (!d.out.open) return;
  char* const start = drv::bf_room(d.out, 128);
  char* p = rt::put_int(start, int32_t{x} + kMargin);
  *p++ = ' ';
  p = rt::put_int(p, int32_t{y} + kMargin);
  const size_t point = static_cast<size_t>(p - start);  // at most 13 characters
  auto text = [&p](std::string_view t) {
    std::memcpy(p, t.data(), t.size());
    p += t.size();
  };
  if (draw) text(" lineto\n\rstroke\n\r");
  else text(" moveto\n\rstroke\n\r");
  std::memcpy(p, start, 16);  // the point again; the room holds the 16 bytes
  p += point;
  text(" moveto\n\r");
  drv::bf_commit(d.out, static_cast<size_t>(p - start));
  s.cur_x = x;
  s.cur_y = y;
  s.have_point = true;
}

void move(drv::Driver& d, int16_t x, int16_t y) { path_to(d, x, y, false); }
void draw(drv::Driver& d, int16_t x, int16_t y) { path_to(d, x, y, true); }

// The gray value of a pen: n x 4/75, two decimals.
void pen(drv::Driver& d, int16_t n) {
  if (d.out.open) line(d, rt::fixed_str(n * 4.0 / 75.0, 0, 2) + " setgray");
}

void line_type(drv::Driver& d, uint8_t n) {
  con::write_line("LinienTyp:" + rt::int_str(n));
  if (n < 16 && d.out.open) line(d, kDash[n]);
}

}  // namespace

const drv::Format kFormat = {
    .file_name = files::kPsTmp,
    .buffer_size = 1024,
    .raster = false,
    .defaults = defaults,
    .head = head,
    .tail = tail,
    .move = move,
    .draw = draw,
    .pen = pen,
    .speed = nullptr,
    .line_type = line_type,
    .raster_head = nullptr,
    .line = nullptr,
};

}  // namespace drv_ps
