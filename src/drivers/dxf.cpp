#include "drivers/dxf.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/numtext.h"
#include "common/runtime.h"
#include "device/adi_contract.h"
#include "drivers/driver_common.h"
#include "platform/dos/console.h"

namespace drv_dxf {
namespace {

// The table section and the start of the entity section. Line 18 is the
// line-type pattern: seven horizontal line characters of code page 437.
const char* const kHeader[] = {
    "  0", "SECTION", "  2", "TABLES", "  0", "TABLE", "  2", "LTYPE",
    " 70", "      1", "  0", "LTYPE", "  2", "AUSGEZOGEN", " 70", "   64",
    " 3", "\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    " 72", "   65", " 73", "   0", " 40", "  0.3", " 0", "ENDTAB",
    "  0", "TABLE", "  2", "LAYER", " 70", "  1", "  0", "LAYER",
    "  2", "0", " 70", "     0", " 62", "     7", "  6", "AUSGEZOGEN",
    "  0", "ENDTAB", "  0", "TABLE", "  2", "STYLE", " 70", "   1",
    "  0", "STYLE", "  2", "STANDARD", " 70", "     0", " 40", "  0.0",
    " 41", "  1.0", " 50", "  0.0", " 71", "      0", " 42", "3.5",
    "  3", "txt", " 0", "ENDTAB", " 0", "ENDSEC",
    " 0", "SECTION", " 2", "ENTITIES",
};
const char* const kTrailer[] = {" 0", "ENDSEC", " 0", "EOF"};

struct State {
  std::string file_name = "DXF.TMP";
  drv::Hook hook;
  drv::BlockFile out;
  int16_t cur_x = 0, cur_y = 0;
  rt::Real x_div = 2.0, y_div = 2.0;
  int decimals = 2;
};
State g;

void line(std::string_view text) {
  drv::bf_put(g.out, text);
  drv::bf_put(g.out, "\r\n");
}

// A coordinate line's text: the value divided by its divisor, fixed point,
// right-aligned in 10 characters. Halves of units with 2 decimals, the usual
// case, are exact and are formatted here without the general conversion.
// Writes the text at dst (room for 32 bytes) and answers its length.
size_t coord(char* dst, int16_t v, rt::Real div) {
  if (div != 2.0 || g.decimals != 2) {
    std::string t = rt::fixed_str(v / div, 10, g.decimals);
    size_t n = std::min<size_t>(t.size(), 32);
    std::memcpy(dst, t.data(), n);
    return n;
  }
  int32_t a = v < 0 ? -int32_t{v} : v;
  char text[16];
  char* p = text + sizeof text;
  *--p = '0';
  *--p = a % 2 ? '5' : '0';
  *--p = '.';
  int32_t whole = a / 2;
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  if (v < 0) *--p = '-';
  size_t len = static_cast<size_t>(text + sizeof text - p);
  size_t pad = len < 10 ? 10 - len : 0;
  std::memset(dst, ' ', pad);
  std::memcpy(dst + pad, p, len);
  return pad + len;
}

void start(dos::Regs& r) {
  r.ax = 0;
  r.bx = 0;
  if (drv::bf_create(g.out, g.file_name, 1024) != 0) {
    r.ax = 3;
    return;
  }
  g.x_div = g.y_div = 2.0;
  g.decimals = 2;
  g.cur_x = g.cur_y = 0;
  for (const char* l : kHeader) line(l);
}

void finish(bool aborted) {
  if (!g.out.open) return;
  for (const char* l : kTrailer) line(l);
  if (aborted) con::write_line("Druck abgebrochen");
  drv::bf_close(g.out);
}

// One LINE entity of 12 lines from the current point, built in one piece.
void draw(int16_t x, int16_t y) {
  if (g.out.open) {
    char buf[256];
    char* p = buf;
    auto text = [&p](std::string_view t) {
      std::memcpy(p, t.data(), t.size());
      p += t.size();
    };
    auto value = [&p](int16_t v, rt::Real div) {
      p += coord(p, v, div);
      *p++ = '\r';
      *p++ = '\n';
    };
    text("  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n");
    value(g.cur_x, g.x_div);
    text(" 20\r\n");
    value(g.cur_y, g.y_div);
    text(" 11\r\n");
    value(x, g.x_div);
    text(" 21\r\n");
    value(y, g.y_div);
    drv::bf_put(g.out, std::string_view(buf, static_cast<size_t>(p - buf)));
  }
  g.cur_x = x;
  g.cur_y = y;
}

void handler(dos::Regs& r) {
  uint8_t bl = r.bx & 0xFF;
  switch (r.ax & 0xFF) {
    case adi::kVStart: start(r); break;
    case adi::kVEnd: finish(false); break;
    case adi::kVMove:
      g.cur_x = static_cast<int16_t>(r.bx);
      g.cur_y = static_cast<int16_t>(r.cx);
      break;
    case adi::kVDraw: draw(static_cast<int16_t>(r.bx), static_cast<int16_t>(r.cx)); break;
    case adi::kVSpeed: con::write_line("Speed:" + rt::int_str(bl)); break;
    case adi::kVLineType: con::write_line("LinienTyp:" + rt::int_str(bl)); break;
    case adi::kVAbort: finish(true); break;
    case adi::kVIdentify: drv::identify(g.hook, r); break;
    default: break;  // pen, start notice and unknown codes
  }
}

void restore() { drv::hook_restore(g.hook); }

}  // namespace

void install() {
  g.file_name = "DXF.TMP";
  g.x_div = g.y_div = 2.0;
  g.decimals = 2;
  g.cur_x = g.cur_y = 0;
  g.hook.number = adi::kVectorInt;
  g.hook.handler = handler;
  drv::hook_install(g.hook, restore);
}

void reset() {
  drv::bf_discard(g.out);
  drv::hook_restore(g.hook);
}

}  // namespace drv_dxf
