// Graphics start: the mode of ZEVANORT_GRAPHICS on the backend of
// ZEVANORT_VIDEO, with the mouse driver hooked in. While graphics are on,
// console text appears on the graphics screen too, and a wait for Enter
// ends on Enter in the window (or from the script) as well as on the
// terminal.
#include "platform/video/video.h"

#include <strings.h>

#include <cstdlib>

#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/exitproc.h"
#include "platform/graph/backend.h"
#include "platform/graph/graph.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/video/backends.h"

namespace video {
namespace {

enum class Backend { None, Sdl, Link, Headless };
Backend g_open = Backend::None;
std::string g_title = "ZEVANORT";

void close_backend() {
  if (g_open == Backend::Sdl) sdl_close();
  if (g_open == Backend::Link) link_close();
  if (g_open == Backend::Headless) headless_close();
  g_open = Backend::None;
}

void screen_bell() {
  if (g_open == Backend::Sdl) sdl_bell();
  if (g_open == Backend::Link) link_bell();
}

void screen_write(std::string_view text) {
  for (char c : text)
    if (c == 7) screen_bell();
  graph::detail::console_text(text);
}

// Enter from the window or the script, or from the terminal; the other keys
// are dropped. Ends at once when none of them can answer.
void screen_wait_enter() {
  graph::detail::console_prompt("Weiter mit der Eingabetaste ...");
  for (;;) {
    dos::check_end();
    if (kbd::key_pressed()) {  // waits briefly when there is none
      uint8_t k = kbd::read_key();
      if (k == 13) break;
      if (k == 0) (void)kbd::read_key();  // the scan code of an extended key
      continue;
    }
    int t = kbd::terminal_enter();
    if (t > 0 || (t < 0 && !kbd::source_can_answer())) break;
  }
  graph::detail::console_restore();
}

const con::ScreenHook kScreen{screen_write, screen_wait_enter, screen_bell};

}  // namespace

void set_title(std::string_view cp437) {
  g_title = cp437::to_utf8(cp437);
  sdl_title(g_title);  // also for a window opened later
  if (g_open == Backend::Link) link_title(g_title);
}

std::string title() { return cp437::from_utf8(g_title); }

}  // namespace video

namespace graph {

// Detection: the adapter is whatever backend ZEVANORT_VIDEO names (sdl when
// unset); one that cannot open, or a name we do not know, is no adapter.
// The mouse driver comes first: the programs reset it after the start, also
// when graphics failed.
void init_graph() {
  mouse::install();
  con::set_screen_hook(nullptr);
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
                     : strcasecmp(name, "headless") == 0             ? video::Backend::Headless
                                                                     : video::Backend::None;
  detail::open(w, h);
  // A program of the launcher's chain draws in the launcher's window.
  if (b == video::Backend::Sdl && video::link_open()) {
    b = video::Backend::Link;
    video::link_title(video::g_title);
  }
  bool ok = b == video::Backend::Link  ? true
            : b == video::Backend::Sdl ? video::sdl_open()
                                       : b == video::Backend::Headless && video::headless_open();
  if (!ok) {
    detail::close();
    detail::set_result(grNotDetected);
    return;
  }
  video::g_open = b;
  con::set_screen_hook(&video::kScreen);
  detail::set_result(grOk);
}

void close_graph() {
  con::set_screen_hook(nullptr);
  video::close_backend();
  detail::close();
}

}  // namespace graph
