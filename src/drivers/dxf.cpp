#include "drivers/dxf.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/files.h"
#include "common/numtext.h"
#include "common/runtime.h"
#include "platform/dos/console.h"

namespace drv_dxf {
namespace {

// The table section and the start of the entity section. Line 18 is the
// line-type pattern: seven horizontal line characters of code page 437.
const char* const kHeader[] = {
    "  0", "SECTION",    "  2", "TABLES",   "  0", "TABLE",
    "  2", "LTYPE",      " 70", "      1",  "  0", "LTYPE",
    "  2", "AUSGEZOGEN", " 70", "   64",    " 3",  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    " 72", "   65",      " 73", "   0",     " 40", "  0.3",
    " 0",  "ENDTAB",     "  0", "TABLE",    "  2", "LAYER",
    " 70", "  1",        "  0", "LAYER",    "  2", "0",
    " 70", "     0",     " 62", "     7",   "  6", "AUSGEZOGEN",
    "  0", "ENDTAB",     "  0", "TABLE",    "  2", "STYLE",
    " 70", "   1",       "  0", "STYLE",    "  2", "STANDARD",
    " 70", "     0",     " 40", "  0.0",    " 41", "  1.0",
    " 50", "  0.0",      " 71", "      0",  " 42", "3.5",
    "  3", "txt",        " 0",  "ENDTAB",   " 0",  "ENDSEC",
    " 0",  "SECTION",    " 2",  "ENTITIES",
};
const char* const kTrailer[] = {" 0", "ENDSEC", " 0", "EOF"};

State& st(drv::Driver& d) { return *static_cast<State*>(d.state); }

void line(drv::Driver& d, std::string_view text) {
  drv::bf_put(d.out, text);
  drv::bf_put(d.out, "\r\n");
}

// A coordinate line's text: the value divided by its divisor, fixed point,
// right-aligned in 10 characters. Halves of units with 2 decimals, the usual
// case, are exact and are formatted here without the general conversion:
// the widest, -16384.00, takes 9 of the 10 places.
// Writes the text at dst (room for 32 bytes) and answers its length.
size_t coord(char* dst, int16_t v, double div, int decimals) {
  if (div != 2.0 || decimals != 2) {
    std::string t = rt::fixed_str(v / div, 10, decimals);
    size_t n = std::min<size_t>(t.size(), 32);
    std::memcpy(dst, t.data(), n);
    return n;
  }
  uint32_t a = v < 0 ? static_cast<uint32_t>(-int32_t{v}) : static_cast<uint32_t>(v);
  char* p = dst + 10;
  *--p = '0';
  *--p = a & 1 ? '5' : '0';
  *--p = '.';
  uint32_t whole = a >> 1;
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  if (v < 0) *--p = '-';
  while (p > dst) *--p = ' ';
  return 10;
}

void defaults(drv::Driver& d) {
  State& s = st(d);
  s.x_div = s.y_div = 2.0;
  s.decimals = 2;
  s.cur_x = s.cur_y = 0;
}

void head(drv::Driver& d) {
  for (const char* l : kHeader) line(d, l);
}

void tail(drv::Driver& d) {
  for (const char* l : kTrailer) line(d, l);
}

void move(drv::Driver& d, int16_t x, int16_t y) {
  st(d).cur_x = x;
  st(d).cur_y = y;
}

// One LINE entity of 12 lines from the current point, built in one piece.
void draw(drv::Driver& d, int16_t x, int16_t y) {
  State& s = st(d);
  if (d.out.open) {
    char buf[256];
    char* p = buf;
    auto text = [&p](std::string_view t) {
      std::memcpy(p, t.data(), t.size());
      p += t.size();
    };
    auto value = [&p, &s](int16_t v, double div) {
      p += coord(p, v, div, s.decimals);
      *p++ = '\r';
      *p++ = '\n';
    };
    text("  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n");
    value(s.cur_x, s.x_div);
    text(" 20\r\n");
    value(s.cur_y, s.y_div);
    text(" 11\r\n");
    value(x, s.x_div);
    text(" 21\r\n");
    value(y, s.y_div);
    drv::bf_put(d.out, std::string_view(buf, static_cast<size_t>(p - buf)));
  }
  s.cur_x = x;
  s.cur_y = y;
}

void speed(drv::Driver&, uint8_t n) { con::write_line("Speed:" + rt::int_str(n)); }
void line_type(drv::Driver&, uint8_t n) { con::write_line("LinienTyp:" + rt::int_str(n)); }

}  // namespace

const drv::Format kFormat = {
    .file_name = files::kDxfTmp,
    .buffer_size = 1024,
    .raster = false,
    .defaults = defaults,
    .head = head,
    .tail = tail,
    .move = move,
    .draw = draw,
    .pen = nullptr,
    .speed = speed,
    .line_type = line_type,
    .raster_head = nullptr,
    .line = nullptr,
};

}  // namespace drv_dxf
