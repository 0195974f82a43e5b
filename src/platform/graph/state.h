// The library's state, shared by its source files.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <vector>

namespace graph {

struct State {
  bool open = false;
  int w = 640, h = 480;
  std::vector<uint8_t> fb = std::vector<uint8_t>(640 * 480, 0);
  int result = 0;
  int color = 15, fill_color = 15, thickness = 1;
  int font = 0, direction = 0, char_size = 1;
  int horiz = 0, vert = 2;
  // The framebuffer is written by the program and read by a window's
  // presenting thread: writes hold the lock, and the count goes up after.
  std::mutex lock;
  std::atomic<uint64_t> generation{0};
  void (*on_change)() = nullptr;  // the backend hears of every change
};

extern State g;

// Ends the program with the library's report unless graphics are on; the
// check for an end asked from outside.
void require_open();
void plot(int x, int y, int color);
void record_op(std::string_view name, std::initializer_list<int> args, std::string_view text = {});

// Held while an operation writes the framebuffer.
class Paint {
 public:
  Paint() { g.lock.lock(); }
  ~Paint() {
    g.generation.fetch_add(1, std::memory_order_release);
    g.lock.unlock();
    if (g.on_change) g.on_change();
  }
  Paint(const Paint&) = delete;
  Paint& operator=(const Paint&) = delete;
};

}  // namespace graph
