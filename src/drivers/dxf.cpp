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
// right-aligned in 10 characters (a longer number takes more room). Writes
// the text at dst (room for 32 bytes) and answers its length.
size_t coord(char* dst, int16_t v, double div, int decimals) {
  std::string t = rt::fixed_str(v / div, 10, decimals);
  size_t n = std::min<size_t>(t.size(), 32);
  std::memcpy(dst, t.data(), n);
  return n;
}

// The usual scaling, halves of units with 2 decimals, is exact and is
// written without the general conversion: the figures of v / 2 from the
// right end of a field of blanks (the widest, -16384.00, takes 9 of its 10
// places).
[[gnu::always_inline]] inline void half_field(char* field_end, int16_t v) {
  const uint32_t a = v < 0 ? static_cast<uint32_t>(-int32_t{v}) : static_cast<uint32_t>(v);
  char* p = field_end - 3;
  std::memcpy(p, a & 1 ? ".50" : ".00", 3);
  const uint32_t whole = a >> 1;
  if (v >= 0 && whole < 10000) {
    // Four places at once, then the leading zeros back to the field's blanks.
    std::memcpy(p - 2, rt::detail::kDigitPairs + 2 * (whole % 100), 2);
    std::memcpy(p - 4, rt::detail::kDigitPairs + 2 * (whole / 100), 2);
    if (whole < 1000) {
      p[-4] = ' ';
      if (whole < 100) {
        p[-3] = ' ';
        if (whole < 10) p[-2] = ' ';
      }
    }
    return;
  }
  char* q = rt::put_uint_back(p, whole);
  if (v < 0) q[-1] = '-';
}

// A LINE entity with the usual scaling: the fixed lines with four fields of
// ten blanks, copied in one piece, then the figures written into the fields.
constexpr char kEntity[] =
    "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n          \r\n 20\r\n          \r\n 11\r\n          \r\n 21\r\n"
    "          \r\n";
constexpr size_t kEntitySize = sizeof kEntity - 1;
constexpr size_t kField = 10;
constexpr size_t kX1 = 24, kY1 = kX1 + kField + 7, kX2 = kY1 + kField + 7, kY2 = kX2 + kField + 7;  // the fields
static_assert(kEntitySize == 87 && kEntity[kX1 - 1] == '\n' && kEntity[kY1 - 1] == '\n' && kEntity[kX2 - 1] == '\n' &&
              kEntity[kY2 - 1] == '\n' && kEntity[kY2 + kField] == '\r');

// The fields of the usual scaling for the coordinates 0 to 32767, each
// worked out the first time a coordinate of its block of 256 comes: then a
// field is one copy.
constexpr int kFieldBlock = 256;
constexpr int kFieldValues = 32768;

struct FieldTable {
  bool filled[kFieldValues / kFieldBlock] = {};
  char text[kFieldValues][kField];
};

FieldTable g_fields;

[[gnu::noinline]] void fill_fields(int block) {
  for (int v = block * kFieldBlock; v < (block + 1) * kFieldBlock; ++v) {
    char* t = g_fields.text[v];
    std::memset(t, ' ', kField);
    half_field(t + kField, static_cast<int16_t>(v));
  }
  g_fields.filled[block] = true;
}

// A field of the usual scaling into a field of blanks at dst.
[[gnu::always_inline]] inline void put_field(char* dst, int16_t v) {
  if (v < 0) {
    half_field(dst + kField, v);
    return;
  }
  const int block = v / kFieldBlock;
  if (!g_fields.filled[block]) fill_fields(block);
  std::memcpy(dst, g_fields.text[v], kField);
}

void defaults(drv::Driver& d) {
  State& s = st(d);
  s.x_div = s.y_div = 2.0;
  s.decimals = 2;
  s.cur_x = s.cur_y = 0;
  s.halves = s.x_div == 2.0 && s.y_div == 2.0 && s.decimals == 2;
  s.cur_fields_ok = false;
}

void head(drv::Driver& d) {
  for (const char* l : kHeader) line(d, l);
}

void tail(drv::Driver& d) {
  for (const char* l : kTrailer) line(d, l);
}

void move(drv::Driver& d, int16_t x, int16_t y) {
  State& s = st(d);
  if (x != s.cur_x || y != s.cur_y) s.cur_fields_ok = false;
  s.cur_x = x;
  s.cur_y = y;
}

// One LINE entity of 12 lines from the current point, written straight
// into the file's buffer.
void draw(drv::Driver& d, int16_t x, int16_t y) {
  State& s = st(d);
  if (d.out.open && s.halves) {
    char* e = drv::bf_room(d.out, kEntitySize);
    std::memcpy(e, kEntity, kEntitySize);
    if (s.cur_fields_ok) {
      std::memcpy(e + kX1, s.cur_fields, kField);
      std::memcpy(e + kY1, s.cur_fields + kField, kField);
    } else {
      put_field(e + kX1, s.cur_x);
      put_field(e + kY1, s.cur_y);
    }
    put_field(e + kX2, x);
    put_field(e + kY2, y);
    std::memcpy(s.cur_fields, e + kX2, kField);
    std::memcpy(s.cur_fields + kField, e + kY2, kField);
    s.cur_fields_ok = true;
    drv::bf_commit(d.out, kEntitySize);
  } else if (d.out.open) {
    char* e = drv::bf_room(d.out, 256);
    char* p = e;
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
    drv::bf_commit(d.out, static_cast<size_t>(p - e));
    s.cur_fields_ok = false;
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
