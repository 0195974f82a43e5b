// Console text on the graphics screen, as DOS writes it in a graphics mode
// through the video BIOS: 8 x 8 cells from the top left, scrolling up a row
// at the bottom. Departs from DOS in keeping the pixels under the text, so
// that the screen comes back whole once the text has been read.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graph/backend.h"
#include "platform/graph/fonts.h"
#include "platform/graph/state.h"

namespace graph::detail {
namespace {

constexpr int kCell = 8;
constexpr uint8_t kInk = 15, kPaper = 0, kHint = 7;

struct ConsoleScreen {
  bool active = false;         // text written since the last restore
  std::vector<uint8_t> under;  // the framebuffer before the first text
  int col = 0, row = 0;
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // what the text covered
} c;

void cover(int x1, int y1, int x2, int y2) {
  c.x1 = std::min(c.x1, x1);
  c.y1 = std::min(c.y1, y1);
  c.x2 = std::max(c.x2, x2);
  c.y2 = std::max(c.y2, y2);
}

void new_line() {
  c.col = 0;
  const int rows = g.h / kCell;
  if (++c.row < rows) return;
  // The whole screen moves up one text row; the new row is blank.
  c.row = rows - 1;
  const size_t row_bytes = static_cast<size_t>(g.w) * kCell;
  std::memmove(g.fb.data(), g.fb.data() + row_bytes, g.fb.size() - row_bytes);
  std::memset(g.fb.data() + g.fb.size() - row_bytes, kPaper, row_bytes);
  cover(0, 0, g.w - 1, g.h - 1);
}

void put_cell(unsigned char ch, uint8_t ink = kInk) {
  const int x0 = c.col * kCell, y0 = c.row * kCell;
  for (int row = 0; row < kCell; ++row) {
    uint8_t bits = fonts::kBitmap[ch][row];
    uint8_t* p = &g.fb[static_cast<size_t>(y0 + row) * g.w + x0];
    for (int col = 0; col < kCell; ++col) p[col] = (bits & (0x80 >> col)) ? ink : kPaper;
  }
  cover(x0, y0, x0 + kCell - 1, y0 + kCell - 1);
}

void begin() {
  if (c.active) return;
  c.under = g.fb;
  c.active = true;
  c.col = c.row = 0;
  c.x1 = g.w, c.y1 = g.h, c.x2 = c.y2 = -1;
}

}  // namespace

void console_text(std::string_view text) {
  if (!g.open || g.w < kCell || g.h < kCell) return;
  Paint paint;
  begin();
  const int cols = g.w / kCell;
  for (unsigned char ch : text) {
    switch (ch) {
      case 7:
        continue;  // the bell sounds, it is not drawn
      case '\r':
        c.col = 0;
        continue;
      case '\n':
        new_line();
        continue;
      case 8:
        if (c.col > 0) --c.col;
        continue;
      case '\t':
        do {
          if (c.col >= cols) new_line();
          put_cell(' ');
        } while (++c.col % 8 != 0);
        continue;
      default:
        break;
    }
    if (c.col >= cols) new_line();
    put_cell(ch);
    ++c.col;
  }
}

void console_prompt(std::string_view text) {
  if (!g.open || g.w < kCell || g.h < kCell) return;
  Paint paint;
  begin();
  // On the row after the text, the cursor staying where it is.
  const int rows = g.h / kCell, cols = g.w / kCell;
  const int keep_col = c.col, keep_row = c.row;
  c.row = std::min(c.col == 0 ? c.row : c.row + 1, rows - 1);
  c.col = 0;
  for (unsigned char ch : text) {
    if (c.col >= cols) break;
    put_cell(ch, kHint);
    ++c.col;
  }
  c.col = keep_col;
  c.row = keep_row;
}

void console_restore() {
  if (!c.active) return;
  c.active = false;
  if (c.x2 < c.x1 || c.under.size() != g.fb.size()) return;
  Paint paint;
  for (int y = c.y1; y <= c.y2; ++y) {
    size_t at = static_cast<size_t>(y) * g.w + c.x1;
    std::memcpy(&g.fb[at], &c.under[at], static_cast<size_t>(c.x2 - c.x1 + 1));
  }
  c.under.clear();
}

void console_reset() { c = ConsoleScreen{}; }

}  // namespace graph::detail
