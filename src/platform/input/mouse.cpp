// The mouse driver on interrupt 33h. It keeps what a resident driver keeps:
// the show counter (-1 after a reset, the pointer shown at 0) and the button
// count; the pointer itself comes from the backend's source.
#include "platform/input/mouse.h"

#include <strings.h>

#include <atomic>
#include <cstdlib>

#include "platform/dos/exitproc.h"
#include "platform/dos/vectors.h"
#include "platform/input/mousesource.h"

namespace mouse {
namespace {

const MouseSource* g_source = nullptr;
std::atomic<int> g_show_counter{-1};  // read by a window's presenting thread
bool g_installed = false;

void shown_changed() {
  if (g_source && g_source->shown_changed) g_source->shown_changed();
}

void driver(dos::Regs& r) {
  dos::check_end();
  switch (r.ax) {
    case 0:  // reset: installed, two buttons, pointer hidden
      g_show_counter = -1;
      if (g_source && g_source->reset) g_source->reset();
      shown_changed();
      r.ax = 0xFFFF;
      r.bx = 2;
      break;
    case 1:  // show pointer: the counter never goes above 0
      if (g_show_counter < 0) ++g_show_counter;
      shown_changed();
      break;
    case 2:  // hide pointer: every hide needs a show to undo it
      --g_show_counter;
      shown_changed();
      break;
    case 3: {  // position and buttons
      int x = 0, y = 0, b = 0;
      if (g_source && g_source->read) g_source->read(&x, &y, &b);
      r.bx = static_cast<uint16_t>(b & 3);
      r.cx = static_cast<uint16_t>(x);
      r.dx = static_cast<uint16_t>(y);
      break;
    }
    default:  // functions the suite does not use leave the registers alone
      break;
  }
}

}  // namespace

void install() {
  const char* s = std::getenv("ZEVANORT_MOUSE");
  if (s && strcasecmp(s, "off") == 0) return;  // a machine without a driver
  if (!g_installed) g_show_counter = -1;
  dos::set_vector(kMouseInt, driver);
  g_installed = true;
}

void set_mouse_source(const MouseSource* source) { g_source = source; }

bool installed() { return g_installed && dos::get_vector(kMouseInt) == driver; }

bool pointer_shown() { return installed() && g_show_counter >= 0; }

void reset_state() {
  if (dos::get_vector(kMouseInt) == driver) dos::set_vector(kMouseInt, nullptr);
  g_installed = false;
  g_show_counter = -1;
  g_source = nullptr;
}

}  // namespace mouse
