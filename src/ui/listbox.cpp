#include "ui/listbox.h"

#include <algorithm>
#include <string>

#include "common/runtime.h"
#include "platform/graph/graph.h"
#include "platform/input/clock.h"
#include "platform/input/keyboard.h"
#include "ui/boxen.h"
#include "ui/screen.h"

namespace listbox {

int16_t list_x[3], list_y[3];
std::string list_file[3];
uint8_t list_pages[3];
uint8_t list_first_page[3];
uint8_t list_save_under[3];
std::string list_chosen[3];
bool list_double[3];
std::string list_clicked[3];
int list_read_result[3];
uint8_t list_rows[3];
uint8_t list_width[3];
uint8_t list_last_count[3];
uint8_t list_page_offset[3];
bool list_reload[3];
bool list_repeat[3];
fenster::saved_area list_area[3];
uint8_t list_current = 0;
uint8_t list_focused = kEveryList;
uint8_t list_drawn = kNoneDrawn;
bool list_redraw = false;

namespace {

using boxen::box_text;
using screen::key;
using screen::maus_buttons;
using screen::maus_x;
using screen::maus_y;

// Geometry of a list: character width, row height, entry column width in
// characters, rows, top left corner.
struct Geo {
  int cw, h, W, R, x, y;
  int column() const { return x + cw * (W + 2); }  // left edge of the scroll column
  int right() const { return x + cw * (W + 4); }
  int bottom() const { return y + R * h; }
  bool inside(int px, int py) const { return x < px && px < right() && y < py && py < bottom(); }
};

Geo geo(int L) {
  return Geo{graph::text_width("H"), screen::row_height, list_width[L], list_rows[L], list_x[L], list_y[L]};
}

bool valid(int L) { return L == 1 || L == 2; }

// Page offset of the last page (the list file's last page minus the first
// shown); 0 for a list without pages.
int last_offset(int L) { return std::max(0, list_pages[L] - list_first_page[L]); }

// Reads page `page` of list L into the box text. A list without pages (its
// file could not be written) reads nothing and holds no entries.
void read_page(int L, int page) {
  if (list_pages[L] == 0) {
    for (std::string& l : box_text.lines) l.clear();
    box_text.count = 0;
    list_read_result[L] = 0;
    return;
  }
  boxen::listenseite(std::to_string(page), list_file[L]);
  list_read_result[L] = boxen::box_result;
}

void read_shown_page(int L) { read_page(L, list_first_page[L] + list_page_offset[L]); }

int trn(double v) { return rt::trunc16(v); }

// The chevron of an arrow cell: arms at arm_y, tip at tip_y.
void chevron(const Geo& g, int arm_y, int tip_y) {
  int x1 = g.x + trn(g.cw * (g.W + 2.5)), xm = g.x + g.cw * (g.W + 3), x2 = g.x + trn(g.cw * (g.W + 3.5));
  graph::line(x1, arm_y, xm, tip_y);
  graph::line(xm, tip_y, x2, arm_y);
}

void draw_rows(int L, const Geo& g) {
  screen::maus_hide();
  for (int r = 1; r <= g.R; ++r) {
    int n = screen::list_top[L] + r;
    std::string entry = n >= 1 && n <= 31 ? box_text.lines[n] : "";
    // An entry wider than the column (the reader's error lines) is shown cut
    // to it, so that it stays inside the list.
    if (entry.size() > static_cast<size_t>(g.W)) entry.resize(static_cast<size_t>(g.W));
    screen::text_panel(0, static_cast<int16_t>(g.x + g.cw), static_cast<int16_t>(g.y + (r - 1) * g.h), 0,
                       static_cast<int16_t>(g.h), static_cast<uint8_t>(g.W), 0, 7, entry);
  }
  screen::maus_show();
}

// The steps of list_poll, on list L with geometry g.

// A press inside a list makes it the current one.
void take_pressed_list() {
  if (maus_buttons != 1) return;
  for (int i = 1; i <= 2; ++i)
    if (list_rows[i] > 0 && geo(i).inside(maus_x, maus_y)) list_current = static_cast<uint8_t>(i);
}

// A page change that the last pass asked for: the neighbour page, with the
// window at its near end and the cursor where the move went.
void change_page(int L, const Geo& g) {
  int16_t& top = screen::list_top[L];
  int16_t& cursor = screen::list_cursor_row[L];
  int16_t& over_top = screen::list_over_top[L];
  int16_t& over_end = screen::list_over_end[L];
  if (over_top > 0) {
    cursor = static_cast<int16_t>(g.R - over_top + 1);
    top = static_cast<int16_t>(kPageEntries - g.R);
    if (list_page_offset[L] > 0) --list_page_offset[L];
  }
  if (over_end > 0) {
    top = 0;
    cursor = over_end;
    if (list_page_offset[L] < last_offset(L)) ++list_page_offset[L];
    // A short last page: the cursor stops on its last entry.
    if (list_page_offset[L] == last_offset(L) && cursor > list_last_count[L])
      cursor = std::max<int16_t>(list_last_count[L], 1);
  }
  read_shown_page(L);
  // A page shorter than its place in the list file promises (a file
  // changed behind the list's back) keeps the window and the cursor on
  // its entries; on a sound file this changes nothing.
  top = std::min<int16_t>(top, static_cast<int16_t>(std::max(0, box_text.count - g.R)));
  cursor = std::clamp<int16_t>(cursor, 1, static_cast<int16_t>(std::max(1, std::min(g.R, box_text.count - top))));
  list_thumb();
  list_cursor();
  list_reload[L] = false;
  over_top = over_end = 0;
}

// A press in the scroll column stands for the key of its cell; a held
// press repeats, after half a second.
void scroll_column_key(int L, const Geo& g) {
  if (!list_repeat[L]) {
    clk::delay_ms(500);
    list_repeat[L] = true;
  }
  if (maus_y < g.y + g.h) key = screen::kUp;
  else if (g.R == 9 && g.y + g.h < maus_y && maus_y < g.y + 2 * g.h) key = screen::kPgUp;
  else if (maus_y > g.y + (g.R - 1) * g.h) key = screen::kDown;
  else if (g.R == 9 && g.y + (g.R - 2) * g.h < maus_y && maus_y < g.y + (g.R - 1) * g.h) key = screen::kPgDn;
}

// Up, down, page up or page down in key, over a page of count (> 0)
// entries.
void move_cursor(int L, const Geo& g, int count, bool first_page, bool last_page) {
  const uint8_t k = key;
  int16_t& over_top = screen::list_over_top[L];
  int16_t& over_end = screen::list_over_end[L];
  screen::list_moved = false;
  if (last_page && count < 10) {
    // Never more rows than the list shows: a page that grew behind
    // the list's back would move the cursor below its last row.
    screen::list_keys(static_cast<int16_t>(std::min(count, g.R)), 6, static_cast<int16_t>(count));
  } else {
    screen::list_keys(static_cast<int16_t>(g.R), 6, static_cast<int16_t>(count));
    if (screen::list_scrolled) list_redraw = true;
  }
  // A move a full step beyond the page leaves the drawing to the page
  // change, or to nothing at the first and the last entry.
  const bool first_entry = (k == screen::kPgUp && over_top == 6) || (k == screen::kUp && over_top == 1 && first_page);
  const bool last_entry = (k == screen::kPgDn && over_end == 6) || (k == screen::kDown && over_end == 1 && last_page);
  if (screen::list_moved && !first_entry && !last_entry) {
    list_thumb();
    list_cursor();
  }
  screen::list_moved = false;
  if (first_page && over_top > 0) {
    over_top = 0;
    if (first_entry) list_redraw = false;
  }
  if (last_page && over_end > 0) {
    over_end = 0;
    if (last_entry) list_redraw = false;
  }
}

// The last press on an entry: which list, which entry of the whole list,
// when.
struct LastClick {
  int list = 0;
  int entry = -1;
  uint64_t at = 0;
} last_click;

// A click on a row is taken where the button is released: it moves the
// cursor there (list_clicked); a second press on the same entry within
// kDoubleClickMs chooses it (Enter). A release outside the rows, on a row
// border or below the last entry changes nothing.
void click_row(int L, const Geo& g, int count) {
  key = screen::kNoKey;
  const uint64_t pressed_at = clk::now_ms();
  do screen::maus_read();
  while (maus_buttons != 0);
  int r = 0;
  if (g.x < maus_x && maus_x < g.column()) {
    for (int i = 1; i <= g.R; ++i)
      if (g.y + (i - 1) * g.h < maus_y && maus_y < g.y + i * g.h) r = i;
  }
  int16_t& cursor = screen::list_cursor_row[L];
  if (r < 1 || screen::list_top[L] + r > count) {
    last_click = LastClick{};
    return;
  }
  const int n = screen::list_top[L] + r;
  const int entry = list_page_offset[L] * kPageEntries + n;
  const bool twice = last_click.list == L && last_click.entry == entry && pressed_at - last_click.at <= kDoubleClickMs;
  cursor = static_cast<int16_t>(r);
  list_thumb();
  list_cursor();
  if (twice) {
    key = screen::kEnter;
    list_double[L] = true;
    last_click = LastClick{};
  } else {
    list_clicked[L] = box_text.lines[n].substr(0, kChosenLimit);
    last_click = LastClick{L, entry, pressed_at};
  }
}
// A list opened anew: nothing of what it showed or was chosen stays.
void forget_shown(int L) {
  screen::list_keys_list = static_cast<uint8_t>(L);
  screen::list_reset();
  list_redraw = true;
  list_reload[L] = true;
  key = screen::kNoKey;
  list_chosen[L].clear();
  list_double[L] = false;
  list_clicked[L].clear();
  if (last_click.list == L) last_click = LastClick{};  // the entries are new
  list_page_offset[L] = 0;
  list_repeat[L] = false;
  list_drawn = kNoneDrawn;
}

// A list of varying size: its rows and width from all its pages.
void measure_pages(int L) {
  list_width[L] = 0;
  list_rows[L] = 9;
  list_last_count[L] = 0;
  if (list_pages[L] < list_first_page[L]) {  // no pages: one empty row
    read_page(L, 0);
    list_rows[L] = 1;
  }
  for (int p = list_first_page[L]; p <= list_pages[L]; ++p) {
    read_page(L, p);
    if (list_pages[L] == list_first_page[L] && box_text.count < 9)
      list_rows[L] = static_cast<uint8_t>(std::max(box_text.count, 1));
    for (int i = 1; i <= box_text.count; ++i)
      list_width[L] =
          static_cast<uint8_t>(std::max<size_t>(list_width[L], std::min<size_t>(box_text.lines[i].size(), 60)));
    list_last_count[L] = static_cast<uint8_t>(box_text.count);
  }
}

// The box of a list with its scroll column: the arrow cells, and on a list
// of nine rows the page cells and the thumb's track.
void draw_frame(const Geo& g) {
  const int h = g.h, R = g.R;
  fenster::box3d(static_cast<int16_t>(g.x - 1), static_cast<int16_t>(g.y - 1), static_cast<int16_t>(g.right() + 1),
                 static_cast<int16_t>(g.bottom() + 1), 1, static_cast<uint16_t>(h), static_cast<uint16_t>(h));
  graph::set_color(0);
  graph::line(g.column(), g.y, g.column(), g.bottom());
  graph::line(g.column(), g.y + h, g.right(), g.y + h);
  graph::line(g.column(), g.y + (R - 1) * h, g.right(), g.y + (R - 1) * h);
  if (R == 9) {
    graph::line(g.column(), g.y + 2 * h, g.right(), g.y + 2 * h);
    graph::line(g.column(), g.y + (R - 2) * h, g.right(), g.y + (R - 2) * h);
  }
  if (R <= 1) return;
  graph::set_line_thickness(graph::kThickWidth);
  chevron(g, g.y + trn(2 * h / 3.0), g.y + trn(h / 3.0));
  chevron(g, g.y + trn(h * (R - 2 / 3.0)), g.y + trn(h * (R - 1 / 3.0)));
  if (R == 9) {
    chevron(g, g.y + trn(h * (R - 1.75)), g.y + trn(h * (R - 1.5)));
    chevron(g, g.y + trn(h * (R - 1.5)), g.y + trn(h * (R - 1.25)));
    chevron(g, g.y + trn(1.5 * h), g.y + trn(1.25 * h));
    chevron(g, g.y + trn(1.75 * h), g.y + trn(1.5 * h));
  }
  graph::set_line_thickness(graph::kNormWidth);
}
}  // namespace

void list_thumb() {
  int L = list_current;
  if (!valid(L)) return;
  Geo g = geo(L);
  if (g.R != 9) return;
  screen::maus_hide();
  graph::set_fill_style_solid(7);
  graph::bar(g.column() + 1, g.y + 2 * g.h + 1, g.right() - 1, g.y + (g.R - 2) * g.h - 1);
  // The position of the cursor's entry among all entries, over four rows.
  int span = last_offset(L) * kPageEntries + list_last_count[L] - 1;
  int pos = 0;
  if (span > 0) {
    int at = list_page_offset[L] * kPageEntries + screen::list_top[L] + screen::list_cursor_row[L] - 1;
    pos = rt::round16(static_cast<double>(at) / span * 4 * g.h);
  }
  graph::set_fill_style_solid(8);
  graph::bar(g.column() + 1, g.y + 2 * g.h + pos, g.right() - 1, g.y + 3 * g.h - 1 + pos);
  screen::maus_show();
}

void list_cursor() {
  int L = list_current;
  if (!valid(L)) return;
  Geo g = geo(L);
  screen::maus_hide();
  graph::set_color(7);
  for (int r = 1; r <= g.R; ++r) graph::rectangle(g.x + 1, g.y + (r - 1) * g.h + 1, g.column() - 1, g.y + r * g.h - 1);
  int r = screen::list_cursor_row[L];
  graph::set_color(list_focused == kEveryList || list_focused == L ? 4 : 8);
  graph::rectangle(g.x + 1, g.y + (r - 1) * g.h + 1, g.column() - 1, g.y + r * g.h - 1);
  screen::maus_show();
}

void list_open(uint8_t fixed) {
  int L = list_current;
  if (!valid(L)) return;
  forget_shown(L);
  if (fixed == 1) {
    read_page(L, list_pages[L]);
    list_last_count[L] = static_cast<uint8_t>(box_text.count);
    list_rows[L] = 9;
    list_width[L] = 12;
  } else {
    measure_pages(L);
    if (list_save_under[L]) {
      Geo g = geo(L);
      fenster::save_area(list_area[L], 0, static_cast<int16_t>(g.x - 2), static_cast<int16_t>(g.y - 2),
                         static_cast<int16_t>(g.right() + 2), static_cast<int16_t>(g.bottom() + 2));
    }
  }
  draw_frame(geo(L));
}

void list_poll() {
  if (!valid(list_current)) return;
  take_pressed_list();
  const int L = list_current;
  if (list_drawn != list_current) read_shown_page(L);
  const Geo g = geo(L);
  if (maus_buttons == 0) list_repeat[L] = false;
  screen::list_keys_list = static_cast<uint8_t>(L);
  if (list_reload[L]) change_page(L, g);

  const int count = box_text.count;
  const bool first_page = list_page_offset[L] == 0;
  const bool last_page = list_page_offset[L] >= last_offset(L);
  if (list_redraw) {
    draw_rows(L, g);
    list_redraw = false;
  }

  // Input gate: a press inside the list (below the last entry of the last
  // page only in the scroll column), or an extended key.
  bool pressed = maus_buttons == 1 && g.inside(maus_x, maus_y);
  if (pressed && last_page && maus_y > g.y + count * g.h && maus_x < g.column()) pressed = false;
  if (pressed || key == 0) {
    screen::maus_hit_flag = false;
    if (key == 0) key = kbd::read_key();
    if (pressed && maus_x > g.column()) scroll_column_key(L, g);
    if (key == screen::kUp || key == screen::kDown || key == screen::kPgUp || key == screen::kPgDn) {
      if (count > 0) move_cursor(L, g, count, first_page, last_page);
      key = screen::kNoKey;
    }
    if (pressed && maus_x < g.column()) click_row(L, g, count);
  }

  if (screen::list_over_end[L] > 0 || screen::list_over_top[L] > 0) {
    list_reload[L] = true;
    list_redraw = true;
  }
  if (key == screen::kEnter) {
    if (!pressed) list_double[L] = false;
    const int n = screen::list_top[L] + screen::list_cursor_row[L];
    list_chosen[L] = n >= 1 && n <= 31 ? box_text.lines[n].substr(0, kChosenLimit) : "";
    key = screen::kNoKey;  // taken by the choice
  }
  list_drawn = list_current;
}

void list_close() {
  int L = list_current;
  if (!valid(L)) return;
  screen::maus_hide();
  fenster::restore_area(list_area[L], 1);
  screen::maus_show();
}

void listbox_reset() {
  for (int i = 0; i < 3; ++i) {
    list_x[i] = list_y[i] = 0;
    list_file[i].clear();
    list_pages[i] = list_first_page[i] = list_save_under[i] = 0;
    list_chosen[i].clear();
    list_double[i] = false;
    list_clicked[i].clear();
    list_read_result[i] = 0;
    list_rows[i] = list_width[i] = list_last_count[i] = list_page_offset[i] = 0;
    list_reload[i] = list_repeat[i] = false;
    if (list_area[i].buffer) fenster::heap_free(list_area[i].buffer, list_area[i].size);
    list_area[i] = fenster::saved_area{};
  }
  list_current = 0;
  list_focused = kEveryList;
  list_drawn = kNoneDrawn;
  list_redraw = false;
  last_click = LastClick{};
}

}  // namespace listbox
