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
bool g_wheel_on = false;  // function 11h asked: BH of function 3 carries the wheel

// Wheel notches beyond what BH holds, given at the next call.
int g_wheel_rest = 0;
void pending_wheel(int n) { g_wheel_rest = n; }

void shown_changed() {
  if (g_source && g_source->shown_changed) g_source->shown_changed();
}

void driver(dos::Regs& r) {
  dos::check_end();
  switch (r.ax) {
    case 0:  // reset: installed, three buttons, pointer hidden, wheel off
      g_show_counter = -1;
      g_wheel_on = false;
      g_wheel_rest = 0;
      if (g_source && g_source->reset) g_source->reset();
      shown_changed();
      r.ax = 0xFFFF;
      r.bx = 3;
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
      r.bx = static_cast<uint16_t>(b & 7);
      if (g_wheel_on && g_source && g_source->take_wheel) {
        // A count beyond a signed byte waits for the next call.
        int n = g_source->take_wheel() + g_wheel_rest;
        g_wheel_rest = 0;
        const int part = n < -127 ? -127 : n > 127 ? 127 : n;
        if (part != n) pending_wheel(n - part);
        r.bx = static_cast<uint16_t>(r.bx | static_cast<uint8_t>(static_cast<int8_t>(part)) << 8);
      }
      r.cx = static_cast<uint16_t>(x);
      r.dx = static_cast<uint16_t>(y);
      break;
    }
    case 4:  // set the pointer: CX, DX in pixels of the mode, kept on the screen
      if (g_source && g_source->set_position)
        g_source->set_position(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
      break;
    case 0x11:  // wheel support: the signature "MW", and a wheel when the source has one
      if (g_source && g_source->take_wheel) {
        g_wheel_on = true;
        r.ax = 0x574D;
        r.cx = 1;
      }
      break;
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
  g_wheel_on = false;
  g_wheel_rest = 0;
}

}  // namespace mouse
