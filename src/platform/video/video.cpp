// Graphics start: the mode of ZEVANORT_GRAPHICS on the backend of
// ZEVANORT_VIDEO, with the mouse driver hooked in.
#include <strings.h>

#include <cstdlib>

#include "platform/graph/backend.h"
#include "platform/graph/graph.h"
#include "platform/input/mouse.h"
#include "platform/video/backends.h"

namespace video {
namespace {

enum class Backend { None, Sdl, Headless };
Backend g_open = Backend::None;

void close_backend() {
  if (g_open == Backend::Sdl) sdl_close();
  if (g_open == Backend::Headless) headless_close();
  g_open = Backend::None;
}

// The mouse driver is resident from program start, as under DOS, whether or
// not graphics ever start.
struct DriverAtStart {
  DriverAtStart() { mouse::install(); }
} g_driver_at_start;

}  // namespace
}  // namespace video

namespace graph {

// Detection: the adapter is whatever backend ZEVANORT_VIDEO names (sdl when
// unset); one that cannot open, or a name we do not know, is no adapter.
void init_graph() {
  mouse::install();
  video::close_backend();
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
  const char* name = std::getenv("ZEVANORT_VIDEO");
  video::Backend b = !name || !*name || strcasecmp(name, "sdl") == 0 ? video::Backend::Sdl
                     : strcasecmp(name, "headless") == 0            ? video::Backend::Headless
                                                                    : video::Backend::None;
  detail::open(w, h);
  bool ok = b == video::Backend::Sdl ? video::sdl_open() : b == video::Backend::Headless && video::headless_open();
  if (!ok) {
    detail::close();
    detail::set_result(grNotDetected);
    return;
  }
  video::g_open = b;
  detail::set_result(grOk);
}

void close_graph() {
  video::close_backend();
  detail::close();
}

}  // namespace graph
