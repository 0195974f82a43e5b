// Pixels of a window on an X display, kept apart from the tests because
// Xlib's macros clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace {

// A window that closes between two looks is no error of the test.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// The 0xRRGGBB colours of the given points of a window (x, y in the window);
// false when the window cannot be read now.
bool window_pixels(const std::string& display, unsigned long window, const std::vector<std::pair<int, int>>& points,
                   std::vector<unsigned long>* rgb) {
  Display* d = XOpenDisplay(display.c_str());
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
