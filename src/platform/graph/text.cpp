// Text in the 8 x 8 bitmap font and the stroked triplex font.
#include "platform/graph/graph.h"
#include "platform/graph/state.h"

namespace graph {

void set_text_style(int font, int direction, int char_size) {
  require_open();
  g.font = font;
  g.direction = direction;
  g.char_size = char_size < 1 ? 1 : char_size > 10 ? 10 : char_size;
}

void set_text_justify(int horiz, int vert) {
  require_open();
  g.horiz = horiz;
  g.vert = vert;
}

int text_width(std::string_view text) {
  require_open();
  return static_cast<int>(text.size()) * 8 * g.char_size;
}

int text_height(std::string_view) {
  require_open();
  return 8 * g.char_size;
}

void out_text_xy(int x, int y, std::string_view text) {
  require_open();
  record_op("text", {x, y, g.color, g.font, g.char_size, g.horiz, g.vert}, text);
}

}  // namespace graph
