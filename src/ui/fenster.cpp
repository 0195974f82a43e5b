#include "ui/fenster.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "common/runtime.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/heap.h"
#include "platform/graph/graph.h"
#include "platform/input/clock.h"

namespace fenster {

int16_t area_result = 0;
bool area_beep = true;
std::string box_lines[13];

namespace {

// The run time's generator: a 32-bit linear congruence, seeded from the time
// of day on first use.
constexpr int16_t kFileExists = 80;  // DOS: the file exists

uint32_t g_seed = 0;
bool g_seeded = false;

double random_real() {
  if (!g_seeded) {
    uint16_t h = 0, m = 0, s = 0, hs = 0;
    clk::get_time(&h, &m, &s, &hs);
    g_seed = (static_cast<uint32_t>(h) << 24 | static_cast<uint32_t>(m) << 16) ^ (static_cast<uint32_t>(s) << 8 | hs);
    g_seeded = true;
  }
  g_seed = g_seed * 134775813u + 1u;
  return g_seed / 4294967296.0;
}

void fail_bell() {
  if (area_beep) con::bell();
}

// The DOS code of a failed transfer; a short count without one is the run
// time's read or write error.
int io_code(int err, int fallback) { return err != 0 ? err : fallback; }

// True when anything of that name is in the directory, even a folder or a
// file that cannot be read.
bool name_taken(const std::string& name) {
  if (file_exists(name)) return true;
  dos::FindData d;
  uint8_t all = dos::kAttrReadOnly | dos::kAttrHidden | dos::kAttrSystem | dos::kAttrDirectory | dos::kAttrArchive;
  return dos::find_first(name, all, &d) == 0;
}

void put_le16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

int16_t get_le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

void drop_file(dos::Handle h, const std::string& name) {
  dos::close(h);
  dos::erase(name);
  dos::release_temp_file(name);
}

// A fresh name, created at once: a name that exists (also one that cannot
// be read) is never used, so no file is ever overwritten. 0 or the result.
int16_t create_fresh(saved_area& a, dos::Handle* h) {
  std::string templ = a.file_name.empty() ? std::string("fen*.tmp") : a.file_name;
  int tries = 0;
  do {
    if (++tries > 1000) {  // a directory that holds nearly every name
      a.file_name.clear();
      return kFileExists;
    }
    a.file_name = temp_name(templ);
  } while (name_taken(a.file_name));
  if (int e = dos::create(a.file_name, h); e != 0) return static_cast<int16_t>(e);
  return 0;
}

// The area's corners and row size, then its rows: 0 or the result.
int16_t write_area(const saved_area& a, dos::Handle h) {
  uint8_t header[10];
  put_le16(header + 0, a.x1);
  put_le16(header + 2, a.y1);
  put_le16(header + 4, a.x2);
  put_le16(header + 6, a.y2);
  put_le16(header + 8, a.size);
  uint32_t n = 0;
  int e = dos::write(h, header, sizeof header, &n);
  if (e != 0 || n != sizeof header) return static_cast<int16_t>(io_code(e, rt::kWriteError));
  void* row = nullptr;
  if (!heap_alloc(row, a.size)) return kNoMemory;  // the room was tested before
  int16_t result = 0;
  for (int y = a.y1; y <= a.y2 && result == 0; ++y) {
    graph::get_image(a.x1, y, a.x2, y, row);
    if (int r = graph::graph_result(); r != 0) {
      result = static_cast<int16_t>(r);
    } else {
      e = dos::write(h, row, a.size, &n);
      if (e != 0 || n != a.size) result = static_cast<int16_t>(io_code(e, rt::kWriteError));
    }
  }
  heap_free(row, a.size);
  return result;
}

void save_to_file(saved_area& a) {
  dos::Handle h = -1;
  if (int16_t e = create_fresh(a, &h)) {
    area_result = e;
    fail_bell();
    return;
  }
  // However the program ends while the window is open, the file goes.
  dos::hold_temp_file(a.file_name);
  if (int16_t e = write_area(a, h)) {
    area_result = e;
    fail_bell();
    drop_file(h, a.file_name);
    return;
  }
  dos::close(h);
  a.buffer = nullptr;
  area_result = 0;
}

void restore_from_file(saved_area& a) {
  dos::Handle h = -1;
  if (int e = dos::open(a.file_name, dos::OpenMode::Read, &h); e != 0) {
    area_result = static_cast<int16_t>(e);
    return;
  }
  uint8_t header[10];
  uint32_t n = 0;
  int e = dos::read(h, header, sizeof header, &n);
  if (e != 0 || n != sizeof header) {
    area_result = static_cast<int16_t>(io_code(e, rt::kReadError));
    fail_bell();
    dos::close(h);
    return;
  }
  a.x1 = get_le16(header + 0);
  a.y1 = get_le16(header + 2);
  a.x2 = get_le16(header + 4);
  a.y2 = get_le16(header + 6);
  a.size = static_cast<uint16_t>(get_le16(header + 8));
  void* row = nullptr;
  if (!heap_alloc(row, a.size)) {
    area_result = kNoMemory;
    fail_bell();
    dos::close(h);
    return;
  }
  // Only the rows that land on the screen are read: those above it are
  // passed over and the reading ends below it, so that a damaged header
  // claiming more rows than a screen has costs no more than a screen.
  const int first = std::max<int>(a.y1, 0), last = std::min<int>(a.y2, graph::get_max_y());
  if (first > a.y1) {
    const int64_t skip = int64_t{first - a.y1} * a.size + int64_t{sizeof header};
    e = skip > INT32_MAX ? rt::kReadError : dos::seek(h, static_cast<int32_t>(skip), 0, nullptr);
    if (e != 0) {
      area_result = static_cast<int16_t>(e);
      dos::close(h);
      heap_free(row, a.size);
      return;
    }
  }
  for (int y = first; y <= last; ++y) {
    e = dos::read(h, row, a.size, &n);
    if (e != 0 || n != a.size) {
      area_result = static_cast<int16_t>(io_code(e, rt::kReadError));
      dos::close(h);
      heap_free(row, a.size);
      return;
    }
    graph::put_image(a.x1, y, row, a.size, graph::kCopyPut);  // the file may be damaged
  }
  dos::close(h);
  heap_free(row, a.size);
  area_result = 0;
}

}  // namespace

void save_area(saved_area& a, uint8_t to_file, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (to_file == 0) a = saved_area{};
  uint32_t whole = graph::image_size(x1, y1, x2, y2);
  a.size = static_cast<uint16_t>(whole < 0x10000 ? whole : 0);
  bool to_disk = a.size == 0 || to_file == 1 || heap::max_avail() < a.size;
  if (to_disk) a.size = static_cast<uint16_t>(graph::image_size(x1, 1, x2, 1));
  if (heap::max_avail() < a.size) {
    area_result = kNoMemory;  // not even one row: nothing is saved, no bell
    return;
  }
  a.x1 = x1;
  a.y1 = y1;
  a.x2 = x2;
  a.y2 = y2;
  if (!to_disk) {
    if (heap_alloc(a.buffer, a.size)) {
      graph::get_image(x1, y1, x2, y2, a.buffer);
      area_result = static_cast<int16_t>(graph::graph_result());
      a.file_name.clear();
    } else {
      area_result = kNoMemory;
      fail_bell();
    }
    return;
  }
  save_to_file(a);
}

void restore_area(saved_area& a, uint8_t release) {
  if (a.buffer == nullptr && a.file_name.empty()) return;
  if (a.file_name.empty()) {
    graph::put_image(a.x1, a.y1, a.buffer, graph::kCopyPut);
    area_result = static_cast<int16_t>(graph::graph_result());
  } else {
    restore_from_file(a);
  }
  if (release == 1) {
    if (a.buffer) heap_free(a.buffer, a.size);
    if (!a.file_name.empty()) {
      dos::erase(a.file_name);
      dos::release_temp_file(a.file_name);
    }
    a = saved_area{};
  }
}

void box3d(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t left_aligned, uint16_t top, uint16_t pitch) {
  graph::set_fill_style_solid(7);
  graph::bar(x1, y1, x2, y2);
  graph::set_color(0);
  graph::rectangle(x1, y1, x2, y2);
  graph::set_color(15);
  graph::line(x1 + 1, y2 - 1, x1 + 1, y1 + 1);
  graph::line(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
  graph::set_color(0);
  graph::line(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
  graph::line(x2 - 1, y2 - 1, x1 + 1, y2 - 1);

  int widest = 0;
  for (int i = 1; i <= 12; ++i)
    if (!box_lines[i].empty()) widest = std::max(widest, graph::text_width(box_lines[i]));
  if (widest >= x2 - x1) {
    con::bell();
    return;
  }
  graph::set_color(0);
  for (int i = 1; i <= 12; ++i) {
    if (!(y2 - y1 > top + pitch * (i + 1))) continue;
    int y = y1 + top + pitch * (i - 1);
    int x = left_aligned == 1 ? x1 + graph::text_width("D") : x1 + (x2 - x1 - graph::text_width(box_lines[i])) / 2;
    graph::out_text_xy(x, y, box_lines[i]);
  }
}

std::string temp_name(std::string_view templ) {
  std::string t(templ.substr(0, 67));
  size_t cut = t.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? std::string() : t.substr(0, cut + 1);
  std::string rest = cut == std::string::npos ? t : t.substr(cut + 1);
  size_t dot = rest.find('.');
  std::string name = rest.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : rest.substr(dot, 4);
  std::string base = dir + name.substr(0, 3);
  std::string candidate;
  do {
    // Scientific notation " d.ddddddddddE-xx": the five figures after the point.
    char sci[32];
    std::snprintf(sci, sizeof sci, "%17.10E", random_real());
    std::string s(sci);
    candidate = base + s.substr(s.find('.') + 1, 5) + ext;
  } while (file_exists(candidate));
  return candidate;
}

bool file_exists(std::string_view name) {
  if (name.empty()) return false;
  dos::Handle h = -1;
  if (dos::open(name.substr(0, 79), dos::OpenMode::Read, &h) != 0) return false;
  dos::close(h);
  return true;
}

bool heap_alloc(void*& p, uint16_t size) {
  p = heap::get(size);
  return p != nullptr;
}

void heap_free(void*& p, uint16_t size) {
  if (p) heap::release(p, size);
  p = nullptr;
}

void fenster_reset() {
  area_result = 0;
  area_beep = true;
  for (std::string& l : box_lines) l.clear();
  g_seeded = false;
}

}  // namespace fenster
