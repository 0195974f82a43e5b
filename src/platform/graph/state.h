// The library's state, shared by its source files.
#pragma once

#include <cstdint>
#include <initializer_list>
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
  uint64_t generation = 0;
};

extern State g;

// Ends the program with the library's report unless graphics are on.
void require_open();
void plot(int x, int y, int color);
void record_op(std::string_view name, std::initializer_list<int> args, std::string_view text = {});

}  // namespace graph
