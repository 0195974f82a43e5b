#include "drivers/ps.h"

#include <cstring>
#include <string>

#include "common/numtext.h"
#include "common/runtime.h"
#include "device/adi_contract.h"
#include "drivers/driver_common.h"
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
    "[] 0 setdash",          "[40 10 20 10] 0 setdash", "[20 20] 0 setdash",
    "[10 10] 0 setdash",     "[10 10 20 10] 0 setdash", "[30 30] 0 setdash",
    "[40 40] 0 setdash",     "[30 10 40 10] 0 setdash", "[35 35] 0 setdash",
    "[15 20 15 20] 0 setdash", "[15 10 15 20] 0 setdash", "[35 10 25 20] 0 setdash",
    "[] 0 setdash",          "[5 20] 0 setdash",        "[25 5 5 5] 0 setdash",
    "[5 20 5 20] 0 setdash",
};

// The drawing stands 200 units in from the lower left corner.
constexpr int32_t kMargin = 200;

struct State {
  std::string file_name = "PS1.TMP";
  drv::Hook hook;
  drv::BlockFile out;
  int16_t cur_x = 200, cur_y = 200;
  // False until the first move or draw after the start: the file has no
  // current point yet, so that call is written whatever its point.
  bool have_point = false;
};
State g;

// PostScript lines end with LF CR.
void line(std::string_view text) {
  drv::bf_put(g.out, text);
  drv::bf_put(g.out, "\n\r");
}

void start(dos::Regs& r) {
  r.ax = 0;
  r.bx = 0;
  if (drv::bf_create(g.out, g.file_name, 1024) != 0) {
    r.ax = 3;
    return;
  }
  g.cur_x = g.cur_y = 200;
  g.have_point = false;
  for (const char* l : kPrologue) line(l);
}

void finish(bool aborted) {
  if (!g.out.open) return;
  line("stroke");
  line("showpage");
  if (aborted) con::write_line("Druck abgebrochen");
  drv::bf_close(g.out);
}

// Decimal figures of a whole number at p; answers the end.
char* put_int(char* p, int32_t v) {
  char t[12];
  char* q = t + sizeof t;
  uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  do {
    *--q = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) *--q = '-';
  size_t n = static_cast<size_t>(t + sizeof t - q);
  std::memcpy(p, q, n);
  return p + n;
}

// A move or draw: each segment is stroked at once and the path restarts at
// its end point. A call to the current point writes nothing. The three
// lines are built in one piece.
void path_to(int16_t x, int16_t y, std::string_view op) {
  if (g.have_point && x == g.cur_x && y == g.cur_y) return;
  if (!g.out.open) return;
  char pt[24];
  char* e = put_int(pt, int32_t{x} + kMargin);
  *e++ = ' ';
  e = put_int(e, int32_t{y} + kMargin);
  std::string_view point(pt, static_cast<size_t>(e - pt));
  char buf[96];
  char* p = buf;
  auto text = [&p](std::string_view t) {
    std::memcpy(p, t.data(), t.size());
    p += t.size();
  };
  text(point);
  text(op);
  text("\n\rstroke\n\r");
  text(point);
  text(" moveto\n\r");
  drv::bf_put(g.out, std::string_view(buf, static_cast<size_t>(p - buf)));
  g.cur_x = x;
  g.cur_y = y;
  g.have_point = true;
}

void handler(dos::Regs& r) {
  uint8_t bl = r.bx & 0xFF;
  switch (r.ax & 0xFF) {
    case adi::kVStart: start(r); break;
    case adi::kVEnd: finish(false); break;
    case adi::kVMove: path_to(static_cast<int16_t>(r.bx), static_cast<int16_t>(r.cx), " moveto"); break;
    case adi::kVDraw: path_to(static_cast<int16_t>(r.bx), static_cast<int16_t>(r.cx), " lineto"); break;
    case adi::kVPen:
      if (g.out.open) line(rt::fixed_str(static_cast<int16_t>(r.bx) * 4.0 / 75.0, 0, 2) + " setgray");
      break;
    case adi::kVLineType:
      con::write_line("LinienTyp:" + rt::int_str(bl));
      if (bl < 16 && g.out.open) line(kDash[bl]);
      break;
    case adi::kVAbort: finish(true); break;
    case adi::kVIdentify: drv::identify(g.hook, r); break;
    default: break;  // speed, start notice and unknown codes
  }
}

void restore() { drv::hook_restore(g.hook); }

}  // namespace

void install() {
  g.file_name = "PS1.TMP";
  g.cur_x = g.cur_y = 200;
  g.have_point = false;
  g.hook.number = adi::kVectorInt;
  g.hook.handler = handler;
  drv::hook_install(g.hook, restore);
}

void reset() {
  drv::bf_discard(g.out);
  drv::hook_restore(g.hook);
}

}  // namespace drv_ps
