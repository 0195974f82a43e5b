// The parts of the window support that speak to the X server with Xlib,
// kept apart from the tests because Xlib's macros clash with GoogleTest's
// names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/xdisplay.h"

namespace zevtest {

bool send_close(const std::string& display, unsigned long window) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  XFlush(d);
  XCloseDisplay(d);
  return true;
}

namespace {

// A window that closes between two looks is no error of the test.
int ignore_errors(::Display*, XErrorEvent*) { return 0; }

}  // namespace

bool window_pixels(const std::string& display, unsigned long window, const std::vector<std::pair<int, int>>& points,
                   std::vector<unsigned long>* rgb) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XSetErrorHandler(ignore_errors);
  bool ok = true;
  rgb->clear();
  for (auto [x, y] : points) {
    XImage* img = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) {
      ok = false;
      break;
    }
    rgb->push_back(XGetPixel(img, 0, 0) & 0xFFFFFF);
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return ok;
}

}  // namespace zevtest
