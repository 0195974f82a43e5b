// The window backend: the framebuffer in an SDL2 window, scaled by a whole
// factor, the mouse pointer drawn over it when presented (never into the
// framebuffer), keys turned into PC codes. Every poll that finds nothing
// waits a few milliseconds for the next event, so a waiting dialog costs
// next to no processor time. Closing the window ends the program with 0.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/dos/exitproc.h"
#include "platform/graph/backend.h"
#include "platform/graph/graph.h"
#include "platform/input/clocksource.h"
#include "platform/input/keyboard.h"
#include "platform/input/keysource.h"
#include "platform/input/mouse.h"
#include "platform/input/mousesource.h"
#include "platform/video/backends.h"

extern char* program_invocation_short_name;  // glibc: the executable's base name

namespace video {
namespace {

constexpr uint32_t kFrameMs = 16;  // at most 60 frames a second
constexpr int kIdleWaitMs = 10;    // what a poll that finds nothing waits

struct Sdl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  std::deque<uint8_t> keys;
  int mx = 0, my = 0, buttons = 0;
  int unreported_press = 0;  // buttons pressed since the last function 3
  int last_read_x = -1, last_read_y = -1, last_read_buttons = -1;
  // What the last frame showed.
  uint64_t shown_generation = ~0ull;
  bool shown_pointer = false;
  int shown_mx = -1, shown_my = -1;
  uint64_t last_present = 0;
  bool exit_hooked = false;
} s;

// The pointer: an arrow of our own, X outline, o filling, blank transparent.
const char* const kArrow[] = {
    "X",          "XX",         "XoX",        "XooX",       "XoooX",      "XooooX",
    "XoooooX",    "XooooooX",   "XoooooooX",  "XooooooooX", "XoooooXXXXX", "XooXooX",
    "XoX XooX",   "XX  XooX",   "X    XooX",  "     XooX",  "      XX"};

void present() {
  const uint8_t* fb = graph::framebuffer();
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = 0xFF000000u | graph::palette_rgb(i);
  for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = lut[fb[i] & 15];
  bool pointer = mouse::pointer_shown();
  if (pointer) {
    for (int row = 0; row < static_cast<int>(sizeof kArrow / sizeof kArrow[0]); ++row) {
      for (int col = 0; kArrow[row][col]; ++col) {
        char c = kArrow[row][col];
        int x = s.mx + col, y = s.my + row;
        if (c == ' ' || x >= s.w || y >= s.h) continue;
        s.pixels[static_cast<size_t>(y) * s.w + x] = c == 'X' ? 0xFF000000u : 0xFFFFFFFFu;
      }
    }
  }
  SDL_UpdateTexture(s.texture, nullptr, s.pixels.data(), s.w * 4);
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
  s.shown_generation = graph::detail::generation();
  s.shown_pointer = pointer;
  s.shown_mx = s.mx;
  s.shown_my = s.my;
  s.last_present = SDL_GetTicks64();
}

// Presents when something changed and the last frame is a frame time old.
void present_if_due() {
  bool pointer = mouse::pointer_shown();
  bool changed = s.shown_generation != graph::detail::generation() || pointer != s.shown_pointer ||
                 (pointer && (s.mx != s.shown_mx || s.my != s.shown_my));
  if (changed && SDL_GetTicks64() - s.last_present >= kFrameMs) present();
}

void push_key(uint8_t a) { s.keys.push_back(a); }
void push_ext(uint8_t scan) {
  s.keys.push_back(0);
  s.keys.push_back(scan);
}

void take_pointer(int x, int y) {
  s.mx = x < 0 ? 0 : x >= s.w ? s.w - 1 : x;
  s.my = y < 0 ? 0 : y >= s.h ? s.h - 1 : y;
}

// The keys that give no text: control characters and the extended keys.
void key_down(const SDL_KeyboardEvent& k) {
  const SDL_Keycode sym = k.keysym.sym;
  const uint16_t mod = k.keysym.mod;
  const bool ctrl = mod & KMOD_CTRL, num = mod & KMOD_NUM;
  if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
    push_key(static_cast<uint8_t>(sym - SDLK_a + 1));  // Ctrl-C gives 3
    return;
  }
  switch (sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER: push_key(13); return;
    case SDLK_ESCAPE: push_key(27); return;
    case SDLK_BACKSPACE: push_key(8); return;
    case SDLK_TAB:
      if (mod & KMOD_SHIFT) push_ext(15);
      else push_key(9);
      return;
    case SDLK_UP: push_ext(kbd::kUp); return;
    case SDLK_DOWN: push_ext(kbd::kDown); return;
    case SDLK_LEFT: push_ext(kbd::kLeft); return;
    case SDLK_RIGHT: push_ext(kbd::kRight); return;
    case SDLK_PAGEUP: push_ext(kbd::kPgUp); return;
    case SDLK_PAGEDOWN: push_ext(kbd::kPgDn); return;
    case SDLK_HOME: push_ext(kbd::kHome); return;
    case SDLK_END: push_ext(kbd::kEnd); return;
    case SDLK_DELETE: push_ext(kbd::kDel); return;
    case SDLK_INSERT: push_ext(82); return;
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    push_ext(static_cast<uint8_t>(59 + (sym - SDLK_F1)));
    return;
  }
  if (!num) {  // the keypad without Num Lock moves the cursor
    switch (sym) {
      case SDLK_KP_8: push_ext(kbd::kUp); return;
      case SDLK_KP_2: push_ext(kbd::kDown); return;
      case SDLK_KP_4: push_ext(kbd::kLeft); return;
      case SDLK_KP_6: push_ext(kbd::kRight); return;
      case SDLK_KP_9: push_ext(kbd::kPgUp); return;
      case SDLK_KP_3: push_ext(kbd::kPgDn); return;
      case SDLK_KP_7: push_ext(kbd::kHome); return;
      case SDLK_KP_1: push_ext(kbd::kEnd); return;
      case SDLK_KP_PERIOD: push_ext(kbd::kDel); return;
      default: break;
    }
  }
}

void handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      dos::halt(0);
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) dos::halt(0);
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) s.shown_generation = ~0ull;
      break;
    case SDL_KEYDOWN:
      key_down(e.key);
      break;
    case SDL_TEXTINPUT: {
      // Letters, umlauts and ß as CP437; what CP437 lacks is dropped.
      const char* t = e.text.text;
      size_t n = std::strlen(t);
      for (size_t i = 0; i < n;) {
        size_t len = 1;
        unsigned char b = static_cast<unsigned char>(t[i]);
        if (b >= 0xF0) len = 4;
        else if (b >= 0xE0) len = 3;
        else if (b >= 0xC0) len = 2;
        bool lossless = true;
        std::string c = cp437::from_utf8(std::string_view(t + i, std::min(len, n - i)), &lossless);
        if (lossless && c.size() == 1 && static_cast<unsigned char>(c[0]) >= 32) push_key(static_cast<uint8_t>(c[0]));
        i += len;
      }
      break;
    }
    case SDL_MOUSEMOTION:
      take_pointer(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        s.buttons |= bit;
        s.unreported_press |= bit;
      } else {
        s.buttons &= ~bit;
      }
      take_pointer(e.button.x, e.button.y);
      break;
    }
    default:
      break;
  }
}

void pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

// Waits up to ms for an event (presenting what is due first).
void wait_event(int ms) {
  present_if_due();
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, ms)) handle(e);
  pump();
}

bool key_pressed() {
  pump();
  present_if_due();
  if (s.keys.empty()) wait_event(kIdleWaitMs);
  return !s.keys.empty();
}

uint8_t read_key() {
  pump();
  while (s.keys.empty()) wait_event(static_cast<int>(kFrameMs));
  uint8_t k = s.keys.front();
  s.keys.pop_front();
  return k;
}

// A press is reported at least once even when its release came before this
// read (a tap on a touchpad), so that no click is lost between two polls.
void mouse_read(int* x, int* y, int* b) {
  pump();
  if (s.mx == s.last_read_x && s.my == s.last_read_y && (s.buttons | s.unreported_press) == s.last_read_buttons)
    wait_event(kIdleWaitMs);
  else
    present_if_due();
  *x = s.last_read_x = s.mx;
  *y = s.last_read_y = s.my;
  *b = s.last_read_buttons = s.buttons | s.unreported_press;
  s.unreported_press = 0;
}

void mouse_reset() {}

void delay_ms(uint32_t ms) {
  const uint64_t end = SDL_GetTicks64() + ms;
  for (uint64_t t = SDL_GetTicks64(); t < end; t = SDL_GetTicks64())
    wait_event(static_cast<int>(std::min<uint64_t>(end - t, kFrameMs)));
}

const kbd::KeySource kKeys{key_pressed, read_key};
const mouse::MouseSource kMouse{mouse_read, mouse_reset};
// The host clock keeps counting; only waiting goes through the window.
const clk::ClockSource kClock{nullptr, delay_ms, nullptr};

void at_exit() { sdl_close(); }

// The largest whole factor at which the window fits the desktop's usable area
// (less a title bar).
int scale_factor(int w, int h) {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return 1;
    r.w = m.w;
    r.h = m.h;
  }
  int f = std::min(r.w / w, (r.h - 40) / h);
  return f < 1 ? 1 : f;
}

}  // namespace

bool sdl_open() {
  sdl_close();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // Without a display SDL would fall back to drawing off screen; that is no
  // adapter unless SDL_VIDEODRIVER asks for it.
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!(forced && *forced) && !display) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!(forced && *forced) && driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  s.w = graph::screen_width();
  s.h = graph::screen_height();
  const int f = scale_factor(s.w, s.h);
  const char* title = program_invocation_short_name ? program_invocation_short_name : "zevanort";
  s.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.w * f, s.h * f,
                              SDL_WINDOW_SHOWN);
  if (s.window) s.renderer = SDL_CreateRenderer(s.window, -1, 0);
  if (s.window && !s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (s.renderer) {
    SDL_RenderSetLogicalSize(s.renderer, s.w, s.h);
    SDL_RenderSetIntegerScale(s.renderer, SDL_TRUE);
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s.w, s.h);
  }
  if (!s.texture) {
    sdl_close();
    return false;
  }
  s.pixels.assign(static_cast<size_t>(s.w) * s.h, 0xFF000000u);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  s.keys.clear();
  s.buttons = s.unreported_press = 0;
  take_pointer(s.w / 2, s.h / 2);
  s.last_read_x = s.last_read_y = s.last_read_buttons = -1;
  if (!s.exit_hooked) {
    dos::exit_chain_add(at_exit);
    s.exit_hooked = true;
  }
  kbd::set_key_source(&kKeys);
  mouse::set_mouse_source(&kMouse);
  clk::set_clock_source(&kClock);
  present();
  return true;
}

void sdl_close() {
  if (!s.window && !s.renderer && !s.texture) return;
  kbd::set_key_source(nullptr);
  mouse::set_mouse_source(nullptr);
  clk::set_clock_source(nullptr);
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  s.texture = nullptr;
  s.renderer = nullptr;
  s.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace video
