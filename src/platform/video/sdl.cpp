// The window backend: the framebuffer in an SDL2 window, scaled by a whole
// factor, the mouse pointer drawn over it when presented (never into the
// framebuffer), keys turned into PC codes.
//
// The window has a thread of its own, which does every SDL call: it
// presents what was drawn within a frame (at most 60 a second) also while
// the program computes and polls nothing, repaints an uncovered window at
// once, and queues keys and mouse button changes, each with the place where
// it happened, for the program's polls. The program stays single-threaded:
// it only draws into the framebuffer (under its lock) and reads the queues.
// A poll that finds nothing waits a few milliseconds for the window, so a
// waiting dialog costs next to no processor time. Closing the window ends
// the program with 0, its exit chain run (at its next poll or drawing call).
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dirent.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/dos/exitproc.h"
#include "platform/graph/backend.h"
#include "platform/graph/graph.h"
#include "platform/graph/underlay.h"
#include "platform/input/keyboard.h"
#include "platform/input/keysource.h"
#include "platform/input/mouse.h"
#include "platform/input/mousesource.h"
#include "platform/video/backends.h"

extern char* program_invocation_short_name;  // glibc: the executable's base name

namespace video {
namespace {

constexpr uint32_t kFrameMs = 16;  // at most 60 frames a second
constexpr int kIdleWaitMs = 20;    // what a poll that finds nothing waits at most
// A change after a quiet time is presented this long after it came, so that
// a program's hide pointer, draw, show pointer lands in one frame and the
// pointer does not blink.
constexpr uint64_t kSettleMs = 4;
constexpr int kQuietMs = 250;  // the window thread's wait with nothing due
constexpr size_t kMaxChanges = 64;

// Input, from the window thread to the program's polls.
struct Input {
  std::mutex m;
  std::condition_variable cv;
  std::deque<uint8_t> keys;
  struct Change {
    int x, y, buttons;  // where a button went down or up, and the buttons after
  };
  std::deque<Change> changes;       // not reported yet, oldest first
  int mx = 0, my = 0, buttons = 0;  // the pointer now
  int wheel = 0;                    // notches not reported yet, negative up
  bool warp = false;                // the program put the pointer at mx, my
} in;

// The shift keys held, as the window last saw them (INT 16h's bits).
std::atomic<uint8_t> g_shifts{0};

// What the last mouse poll reported (the program's thread).
int g_last_x = -1, g_last_y = -1, g_last_buttons = -1;

struct Window {
  std::thread thread;
  std::atomic<bool> quit{false};
  std::atomic<bool> wake_pending{false};  // a wake-up is on its way to the thread
  std::atomic<bool> pointer_visible{false};
  // The program's thread wakes the window thread by pushing an event, which
  // SDL sends to the window through the X server: never while or after the
  // window goes, or the X library ends the program for a window that is
  // no more.
  std::mutex push_lock;
  bool window_gone = false;  // under push_lock
  std::atomic<int> bells{0};
  uint32_t wake_event = 0;
  bool exit_hooked = false;
  // The window thread's own.
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  uint64_t shown_generation = ~0ull;
  bool shown_pointer = false;
  int shown_mx = -1, shown_my = -1;
  uint64_t last_present = 0;
  uint64_t due_since = 0;  // when a change first waited for a frame, 0 none
  bool expose = false;
  int audio = 0;  // 0 not tried, 1 open, -1 none
  SDL_AudioDeviceID audio_device = 0;
  // ZEVANORT_FIRST_FRAME: the first frame with the program's drawing is
  // still to be told; the framebuffer's generation when the window opened.
  bool tell_first_frame = false;
  uint64_t blank_generation = 0;
} s;

// ---- the window thread --------------------------------------------------

// The pointer: an arrow of our own, X outline, o filling, blank transparent.
const char* const kArrow[] = {"X",        "XX",       "XoX",       "XooX",       "XoooX",       "XooooX",
                              "XoooooX",  "XooooooX", "XoooooooX", "XooooooooX", "XoooooXXXXX", "XooXooX",
                              "XoX XooX", "XX  XooX", "X    XooX", "     XooX",  "      XX"};

bool needs_present() {
  bool pointer = s.pointer_visible.load();
  if (s.shown_generation != graph::detail::generation() || pointer != s.shown_pointer) return true;
  if (!pointer) return false;
  std::lock_guard<std::mutex> hold(in.m);
  return in.mx != s.shown_mx || in.my != s.shown_my;
}

void present() {
  s.wake_pending.store(false);  // what is drawn after the copy wakes us anew
  {
    auto lock = graph::detail::lock_framebuffer();
    s.shown_generation = graph::detail::generation();
    underlay::compose(graph::framebuffer(), s.w, s.h, s.pixels.data());
  }
  const bool pointer = s.pointer_visible.load();
  int mx, my;
  {
    std::lock_guard<std::mutex> hold(in.m);
    mx = in.mx;
    my = in.my;
  }
  if (pointer) {
    for (int row = 0; row < static_cast<int>(sizeof kArrow / sizeof kArrow[0]); ++row) {
      for (int col = 0; kArrow[row][col]; ++col) {
        char c = kArrow[row][col];
        int x = mx + col, y = my + row;
        if (c == ' ' || x >= s.w || y >= s.h) continue;
        s.pixels[static_cast<size_t>(y) * s.w + x] = c == 'X' ? 0xFF000000u : 0xFFFFFFFFu;
      }
    }
  }
  SDL_UpdateTexture(s.texture, nullptr, s.pixels.data(), s.w * 4);
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
  s.shown_pointer = pointer;
  s.shown_mx = mx;
  s.shown_my = my;
  s.last_present = SDL_GetTicks64();
  s.due_since = 0;
  if (s.tell_first_frame && s.shown_generation != s.blank_generation) {
    s.tell_first_frame = false;
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    std::fprintf(stderr, "ZEVANORT_FIRST_FRAME %s %lld.%06ld\n",
                 program_invocation_short_name ? program_invocation_short_name : "zevanort",
                 static_cast<long long>(t.tv_sec), t.tv_nsec / 1000);
    std::fflush(stderr);
  }
}

// Whether the machine has a sound server or a playback device at all: SDL's
// search through the sound systems of a machine without any fills standard
// error with the sound library's complaints.
bool sound_present() {
  const char* asked = std::getenv("SDL_AUDIODRIVER");
  if ((asked && *asked) || std::getenv("PULSE_SERVER")) return true;
  std::vector<std::string> sockets = {"/run/pulse/native", "/var/run/pulse/native"};
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    sockets.push_back(std::string(run) + "/pulse/native");
    sockets.push_back(std::string(run) + "/pipewire-0");
  }
  for (const std::string& p : sockets)
    if (access(p.c_str(), F_OK) == 0) return true;
  bool playback = false;
  if (DIR* d = opendir("/dev/snd")) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.rfind("pcmC", 0) == 0 && n.back() == 'p') playback = true;
    }
    closedir(d);
  }
  return playback;
}

// The bell: a short tone, where the machine has sound. The device is opened
// at the first bell; without one the bell stays silent.
void ring() {
  if (s.audio == 0) {
    s.audio = -1;
    if (sound_present() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{}, have{};
      want.freq = 22050;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 1024;
      s.audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (s.audio_device) {
        s.audio = 1;
        SDL_PauseAudioDevice(s.audio_device, 0);
      } else {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      }
    }
  }
  if (s.audio != 1 || SDL_GetQueuedAudioSize(s.audio_device) > 0) return;
  // 880 Hz for 150 ms, faded in and out over 5 ms so that it does not click.
  constexpr int kRate = 22050, kSamples = kRate * 150 / 1000, kFade = kRate * 5 / 1000;
  static int16_t tone[kSamples];
  for (int i = 0; i < kSamples; ++i) {
    double env = std::min({1.0, i / double(kFade), (kSamples - 1 - i) / double(kFade)});
    tone[i] = static_cast<int16_t>(6000 * env * std::sin(2 * M_PI * 880.0 * i / kRate));
  }
  SDL_QueueAudio(s.audio_device, tone, sizeof tone);
}

// The keys wait as in the BIOS buffer: a key that finds it full is dropped
// (here 30 bytes, an extended key taking two).
constexpr size_t kMaxKeyBytes = 30;
void push_key(uint8_t a) {
  if (in.keys.size() < kMaxKeyBytes) in.keys.push_back(a);
}
void push_ext(uint8_t scan) {
  if (in.keys.size() + 2 > kMaxKeyBytes) return;
  in.keys.push_back(0);
  in.keys.push_back(scan);
}

void take_pointer(int x, int y) {
  in.mx = x < 0 ? 0 : x >= s.w ? s.w - 1 : x;
  in.my = y < 0 ? 0 : y >= s.h ? s.h - 1 : y;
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
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      push_key(13);
      return;
    case SDLK_ESCAPE:
      push_key(27);
      return;
    case SDLK_BACKSPACE:
      push_key(8);
      return;
    case SDLK_TAB:
      if (mod & KMOD_SHIFT) push_ext(15);
      else push_key(9);
      return;
    case SDLK_UP:
      push_ext(kbd::kUp);
      return;
    case SDLK_DOWN:
      push_ext(kbd::kDown);
      return;
    case SDLK_LEFT:
      push_ext(kbd::kLeft);
      return;
    case SDLK_RIGHT:
      push_ext(kbd::kRight);
      return;
    case SDLK_PAGEUP:
      push_ext(kbd::kPgUp);
      return;
    case SDLK_PAGEDOWN:
      push_ext(kbd::kPgDn);
      return;
    case SDLK_HOME:
      push_ext(kbd::kHome);
      return;
    case SDLK_END:
      push_ext(kbd::kEnd);
      return;
    case SDLK_DELETE:
      push_ext(kbd::kDel);
      return;
    case SDLK_INSERT:
      push_ext(kbd::kIns);
      return;
    default:
      break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    push_ext(static_cast<uint8_t>(kbd::kF1 + (sym - SDLK_F1)));
    return;
  }
  if (sym == SDLK_F11 || sym == SDLK_F12) {
    push_ext(sym == SDLK_F11 ? kbd::kF11 : kbd::kF12);
    return;
  }
  if (!num) {  // the keypad without Num Lock moves the cursor
    switch (sym) {
      case SDLK_KP_8:
        push_ext(kbd::kUp);
        return;
      case SDLK_KP_2:
        push_ext(kbd::kDown);
        return;
      case SDLK_KP_4:
        push_ext(kbd::kLeft);
        return;
      case SDLK_KP_6:
        push_ext(kbd::kRight);
        return;
      case SDLK_KP_9:
        push_ext(kbd::kPgUp);
        return;
      case SDLK_KP_3:
        push_ext(kbd::kPgDn);
        return;
      case SDLK_KP_7:
        push_ext(kbd::kHome);
        return;
      case SDLK_KP_1:
        push_ext(kbd::kEnd);
        return;
      case SDLK_KP_PERIOD:
        push_ext(kbd::kDel);
        return;
      default:
        break;
    }
  }
}

// Letters, umlauts and ß as CP437; what CP437 lacks is dropped.
void text_input(const char* t) {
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
}

uint8_t shift_bits(uint16_t mod) {
  return static_cast<uint8_t>((mod & KMOD_RSHIFT ? kbd::kRightShift : 0) | (mod & KMOD_LSHIFT ? kbd::kLeftShift : 0) |
                              (mod & KMOD_CTRL ? kbd::kCtrl : 0) | (mod & KMOD_ALT ? kbd::kAlt : 0));
}

// The program put the pointer somewhere: the window's pointer goes there too.
void warp_pointer() {
  int x, y;
  {
    std::lock_guard<std::mutex> hold(in.m);
    if (!in.warp) return;
    in.warp = false;
    x = in.mx;
    y = in.my;
  }
  int wx = x, wy = y;
  SDL_RenderLogicalToWindow(s.renderer, x + 0.5f, y + 0.5f, &wx, &wy);
  SDL_WarpMouseInWindow(s.window, wx, wy);
}

void handle(const SDL_Event& e) {
  if (e.type == s.wake_event) {
    warp_pointer();
    return;
  }
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) g_shifts.store(shift_bits(e.key.keysym.mod));
  switch (e.type) {
    case SDL_QUIT:  // follows the close of the last window: that was the request
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          kbd::close_arrived();
          in.cv.notify_all();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          s.expose = true;
          break;
        default:
          break;
      }
      return;
    default:
      break;
  }
  std::lock_guard<std::mutex> lock(in.m);
  switch (e.type) {
    case SDL_KEYDOWN:
      key_down(e.key);
      break;
    case SDL_TEXTINPUT:
      text_input(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      // A warp asked by the program and not made yet wins over an old move.
      if (!in.warp) take_pointer(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEWHEEL: {
      int n = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (n == 0) return;
      in.wheel -= n;  // SDL counts a turn away from the user as positive
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int bit = e.button.button == SDL_BUTTON_LEFT     ? 1
                : e.button.button == SDL_BUTTON_RIGHT  ? 2
                : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                       : 0;
      if (bit == 0) return;
      take_pointer(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN) in.buttons |= bit;
      else in.buttons &= ~bit;
      if (in.changes.size() >= kMaxChanges) in.changes.pop_front();
      in.changes.push_back({in.mx, in.my, in.buttons});
      break;
    }
    default:
      return;
  }
  in.cv.notify_all();
}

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

void destroy_window() {
  if (s.audio_device) SDL_CloseAudioDevice(s.audio_device);
  if (s.audio == 1) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.audio_device = 0;
  s.audio = 0;
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  s.texture = nullptr;
  s.renderer = nullptr;
  s.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The X library's own handler ends the program on any error. SDL wakes a
// thread waiting for events by sending an event to the window over a second
// connection to the X server, and the server may take that event after the
// window has gone on the first connection, as the window closes: BadWindow
// for a sent event harms nothing and is let pass. Every other error goes to
// the library's handler as before.
XErrorHandler g_x_handler = nullptr;

int on_x_error(Display* d, XErrorEvent* e) {
  if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
  return g_x_handler ? g_x_handler(d, e) : 0;
}

bool create_window() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // A small palette picture that changes a few times a second (a blinking
  // cursor): SDL's own software renderer shows it for a fifth of what a GL
  // context costs where GL itself is drawn in software (no graphics card, a
  // virtual display). SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in
  // the environment still choose otherwise.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (!g_x_handler) g_x_handler = XSetErrorHandler(on_x_error);  // before SDL chains its own
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Without a display SDL would fall back to drawing off screen; that is no
  // adapter unless SDL_VIDEODRIVER asks for it.
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!(forced && *forced) && driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  const int f = scale_factor(s.w, s.h);
  const char* title = program_invocation_short_name ? program_invocation_short_name : "zevanort";
  s.window =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.w * f, s.h * f, SDL_WINDOW_SHOWN);
  if (s.window) s.renderer = SDL_CreateRenderer(s.window, -1, 0);
  if (s.window && !s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (s.renderer) {
    SDL_RenderSetLogicalSize(s.renderer, s.w, s.h);
    SDL_RenderSetIntegerScale(s.renderer, SDL_TRUE);
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s.w, s.h);
  }
  s.wake_event = SDL_RegisterEvents(1);
  if (!s.texture || s.wake_event == static_cast<uint32_t>(-1)) {
    destroy_window();
    return false;
  }
  s.pixels.assign(static_cast<size_t>(s.w) * s.h, 0xFF000000u);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  s.shown_generation = ~0ull;
  s.expose = false;
  const char* tell = std::getenv("ZEVANORT_FIRST_FRAME");
  s.tell_first_frame = tell && *tell;
  s.blank_generation = graph::detail::generation();
  present();
  return true;
}

// When the change waiting now may be presented: a frame after the last one,
// and not before it has settled.
uint64_t frame_due(uint64_t now) {
  if (!s.due_since) s.due_since = now;
  return std::max(s.last_present + kFrameMs, s.due_since + kSettleMs);
}

void window_main(std::promise<bool>* ready) {
  if (!create_window()) {
    ready->set_value(false);
    return;
  }
  ready->set_value(true);
  while (!s.quit.load()) {
    int timeout = kQuietMs;
    if (s.expose || s.bells.load() > 0) {
      timeout = 0;
    } else if (needs_present()) {
      uint64_t now = SDL_GetTicks64(), at = frame_due(now);
      timeout = at <= now ? 0 : static_cast<int>(at - now);
    }
    SDL_Event e;
    if (timeout > 0 ? SDL_WaitEventTimeout(&e, timeout) : SDL_PollEvent(&e)) {
      handle(e);
      while (SDL_PollEvent(&e)) handle(e);
    }
    if (s.quit.load()) break;
    if (s.expose) {
      s.expose = false;
      present();  // an uncovered window is painted at once
    } else if (needs_present()) {
      uint64_t now = SDL_GetTicks64();
      if (now >= frame_due(now)) present();
    }
    if (s.bells.exchange(0) > 0) ring();
    // Nothing due: the next change must wake us. Looked at once more after
    // the flag is down, so that no change slips between.
    if (!needs_present()) s.wake_pending.store(false);
  }
  {
    std::lock_guard<std::mutex> hold(s.push_lock);
    s.window_gone = true;
  }
  destroy_window();
}

// ---- the program's thread -----------------------------------------------

// Pushes the wake-up event while the window is there.
void push_wake() {
  std::lock_guard<std::mutex> hold(s.push_lock);
  if (s.window_gone) return;
  SDL_Event e{};
  e.type = s.wake_event;
  SDL_PushEvent(&e);
}

void wake_window() {
  if (s.wake_pending.exchange(true)) return;
  push_wake();
}

void on_change() { wake_window(); }

bool key_pressed() {
  std::unique_lock<std::mutex> lock(in.m);
  if (in.keys.empty())
    in.cv.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs),
                   [] { return !in.keys.empty() || dos::end_requested(); });
  return !in.keys.empty();
}

uint8_t read_key() {
  std::unique_lock<std::mutex> lock(in.m);
  while (in.keys.empty()) {
    in.cv.wait_for(lock, std::chrono::milliseconds(100), [] { return !in.keys.empty() || dos::end_requested(); });
    if (in.keys.empty()) {
      lock.unlock();
      dos::check_end();
      lock.lock();
    }
  }
  uint8_t k = in.keys.front();
  in.keys.pop_front();
  return k;
}

bool can_answer() { return true; }

// Function 3: a button change not reported yet comes first, with the place
// where it happened; then the pointer as it is now. A poll that finds
// nothing new waits briefly.
void mouse_read(int* x, int* y, int* b) {
  std::unique_lock<std::mutex> lock(in.m);
  auto unchanged = [] {
    return in.changes.empty() && in.wheel == 0 && in.mx == g_last_x && in.my == g_last_y &&
           in.buttons == g_last_buttons;
  };
  if (unchanged())
    in.cv.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs), [&] { return !unchanged() || dos::end_requested(); });
  if (!in.changes.empty()) {
    Input::Change c = in.changes.front();
    in.changes.pop_front();
    *x = c.x, *y = c.y, *b = c.buttons;
  } else {
    *x = in.mx, *y = in.my, *b = in.buttons;
  }
  g_last_x = *x, g_last_y = *y, g_last_buttons = *b;
}

void mouse_reset() {}

// Function 4: the pointer is there from now on; the window thread moves the
// desktop's pointer after it.
void mouse_set_position(int x, int y) {
  {
    std::lock_guard<std::mutex> lock(in.m);
    take_pointer(x, y);
    in.warp = true;
    g_last_x = in.mx;
    g_last_y = in.my;
  }
  push_wake();
}

int mouse_take_wheel() {
  std::lock_guard<std::mutex> lock(in.m);
  int n = in.wheel;
  in.wheel = 0;
  return n;
}

uint8_t shift_flags() { return g_shifts.load(); }

void shown_changed() {
  bool visible = mouse::pointer_shown();
  if (s.pointer_visible.exchange(visible) != visible) wake_window();
}

const kbd::KeySource kKeys{
    .pressed = key_pressed, .read = read_key, .can_answer = can_answer, .shift_flags = shift_flags};
const mouse::MouseSource kMouse{mouse_read, mouse_reset, shown_changed, mouse_set_position, mouse_take_wheel};

void at_exit() { sdl_close(); }

}  // namespace

bool sdl_open() {
  sdl_close();
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!(forced && *forced) && !display) return false;
  s.w = graph::screen_width();
  s.h = graph::screen_height();
  {
    std::lock_guard<std::mutex> lock(in.m);
    in.keys.clear();
    in.changes.clear();
    in.buttons = 0;
    in.wheel = 0;
    in.warp = false;
    in.mx = s.w / 2;
    in.my = s.h / 2;
  }
  g_last_x = g_last_y = g_last_buttons = -1;
  s.quit.store(false);
  {
    std::lock_guard<std::mutex> hold(s.push_lock);
    s.window_gone = false;
  }
  s.wake_pending.store(false);
  s.pointer_visible.store(mouse::pointer_shown());
  s.bells.store(0);
  // The window thread takes no signals: they reach the program's thread,
  // whose waits they cut short.
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) sigaddset(&block, sig);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  std::promise<bool> ready;
  std::future<bool> started = ready.get_future();
  s.thread = std::thread(window_main, &ready);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!started.get()) {
    s.thread.join();
    return false;
  }
  if (!s.exit_hooked) {
    dos::exit_chain_add(at_exit);
    s.exit_hooked = true;
  }
  kbd::set_key_source(&kKeys);
  mouse::set_mouse_source(&kMouse);
  graph::detail::set_change_hook(on_change);
  return true;
}

void sdl_close() {
  if (!s.thread.joinable()) return;
  // The X library ends the program from the window thread when the display
  // goes away (a lost connection, a window destroyed from outside): the exit
  // chain then runs there, and the thread cannot wait for itself.
  if (std::this_thread::get_id() == s.thread.get_id()) {
    s.thread.detach();
    return;
  }
  kbd::set_key_source(nullptr);
  mouse::set_mouse_source(nullptr);
  graph::detail::set_change_hook(nullptr);
  s.quit.store(true);
  push_wake();
  s.thread.join();
}

void sdl_bell() {
  if (!s.thread.joinable()) return;
  s.bells.fetch_add(1);
  wake_window();
}

}  // namespace video
