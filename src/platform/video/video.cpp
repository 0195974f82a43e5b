// Graphics start: the mode of ZEVANORT_GRAPHICS on the backend of
// ZEVANORT_VIDEO, with the mouse driver hooked in.
#include <cstdlib>
#include <strings.h>

#include "platform/graph/backend.h"
#include "platform/graph/graph.h"
#include "platform/input/mouse.h"

namespace graph {

void init_graph() {
  mouse::install();
  detail::close();
  const char* mode = std::getenv("ZEVANORT_GRAPHICS");
  int w = 640, h = 480;
  if (mode && *mode) {
    if (strcasecmp(mode, "ega") == 0) h = 350;
    else if (strcasecmp(mode, "cga") == 0) h = 200;
    else if (strcasecmp(mode, "vga") != 0) {
      detail::set_result(grInvalidMode);
      return;
    }
  }
  const char* video = std::getenv("ZEVANORT_VIDEO");
  if (video && strcasecmp(video, "headless") == 0) {
    detail::open(w, h);
    detail::set_result(grOk);
    return;
  }
  detail::set_result(grNotDetected);
}

void close_graph() { detail::close(); }

}  // namespace graph
