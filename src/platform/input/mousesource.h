// Where the mouse driver takes the pointer from: the backend (the window or
// the headless script) sets its source when graphics start. Without one the
// driver answers with the pointer at rest and no button down.
#pragma once

namespace mouse {

struct MouseSource {
  // The pointer now, in framebuffer pixels, and the button bits (1 left,
  // 2 right, 4 middle). A read that finds nothing new may wait briefly.
  void (*read)(int* x, int* y, int* buttons);
  // Function 0: the driver was reset (the pointer goes to the centre).
  void (*reset)();
  // The pointer was shown or hidden (a window draws it anew); may be null.
  void (*shown_changed)() = nullptr;
  // Function 4: the pointer is put at x, y (framebuffer pixels, inside
  // it); the next read reports it there. May be null.
  void (*set_position)(int x, int y) = nullptr;
  // The wheel's notches since the last call, negative turned away from the
  // user (up), positive towards (down); the count starts again at 0. May be
  // null: a mouse without a wheel.
  int (*take_wheel)() = nullptr;
};

void set_mouse_source(const MouseSource* source);

// True when the driver is hooked into interrupt 33h.
bool installed();
// True when the show counter lets the pointer be seen (for the backends,
// which draw it over the framebuffer when they present; any thread).
bool pointer_shown();
// Unhooks the driver and forgets its state; for tests.
void reset_state();

}  // namespace mouse
