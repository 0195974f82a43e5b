// The window backend: the framebuffer in an SDL2 window, the mouse pointer
// drawn over it when presented (never into the framebuffer), keys turned
// into PC codes.
//
// The window has a thread of its own, which does every SDL call: it
// presents what was drawn within a frame (at most 60 a second) also while
// the program computes and polls nothing, repaints an uncovered window at
// once, and queues keys and mouse button changes, each with the place where
// it happened, for the program's polls (inputq.h). The program stays
// single-threaded: it only draws into the framebuffer (under its lock) and
// reads the queues. Closing the window is a close request of the input
// (keyboard.h).
//
// The window can be resized, maximised and put to full screen (F11 or
// Alt+Enter): the picture keeps its proportions, scaled by the largest
// whole factor that fits, and by less than one only in a window smaller
// than the screen; the rest is black. The pointer maps onto the screen's
// pixels at any size.
//
// In the launcher the window serves the programs it runs (host.cpp): their
// pictures come into the framebuffer from outside, and the input goes to
// them (window.h).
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
#include "platform/video/inputq.h"
#include "platform/video/window.h"

extern char* program_invocation_short_name;  // glibc: the executable's base name

namespace video {
namespace {

constexpr uint32_t kFrameMs = 16;  // at most 60 frames a second
// A change after a quiet time is presented this long after it came, so that
// a program's hide pointer, draw, show pointer lands in one frame and the
// pointer does not blink.
constexpr uint64_t kSettleMs = 4;
constexpr int kQuietMs = 250;  // the window thread's wait with nothing due

// The shift keys held, as the window last saw them (INT 16h's bits).
std::atomic<uint8_t> g_shifts{0};

struct Window {
  std::thread thread;
  std::atomic<bool> quit{false};
  std::atomic<bool> wake_pending{false};  // a wake-up is on its way to the thread
  std::atomic<bool> pointer_visible{false};
  std::atomic<int> child_pointer{-1};  // a child's pointer: 1 shown, 0 hidden, -1 no child
  std::atomic<const window::Forward*> forward{nullptr};
  // The title, the pointer put by a child, whose picture: set by other
  // threads, taken by the window's.
  std::mutex set_lock;
  std::string title = "ZEVANORT", source;
  uint64_t source_generation = 0;  // the framebuffer's when the source was named
  bool title_due = false;
  bool move_due = false;
  int move_x = 0, move_y = 0;
  std::atomic<bool> move_pending{false};  // moves of the mouse wait for the pointer put
  // A child's picture composed with its underlay, for the framebuffer of
  // that generation.
  std::vector<uint32_t> composed;
  uint64_t composed_generation = ~0ull;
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
  int mx = 0, my = 0;  // the pointer, in framebuffer pixels
  // Where the picture lies in the window's drawing area, and the sizes of
  // the window and its drawing area (which differ on a scaled desktop).
  SDL_Rect view{0, 0, 0, 0};
  int win_w = 1, win_h = 1, out_w = 1, out_h = 1;
  bool fullscreen = false;
  uint64_t shown_generation = ~0ull;
  bool shown_pointer = false;
  int shown_mx = -1, shown_my = -1;
  uint64_t last_present = 0;
  uint64_t due_since = 0;  // when a change first waited for a frame, 0 none
  bool expose = false;
  int audio = 0;  // 0 not tried, 1 open, -1 none
  SDL_AudioDeviceID audio_device = 0;
  // ZEVANORT_FIRST_FRAME: each program's first frame with its drawing is
  // told (in the launcher's window the last frame of the one before, too);
  // the framebuffer's generation when the window opened.
  bool tell_frames = false;
  uint64_t blank_generation = 0;
  std::string told_source;
} s;

// ---- the window thread --------------------------------------------------

// The pointer: an arrow of our own, X outline, o filling, blank transparent.
const char* const kArrow[] = {"X",        "XX",       "XoX",       "XooX",       "XoooX",       "XooooX",
                              "XoooooX",  "XooooooX", "XoooooooX", "XooooooooX", "XoooooXXXXX", "XooXooX",
                              "XoX XooX", "XX  XooX", "X    XooX", "     XooX",  "      XX"};

bool pointer_shown_now() {
  int child = s.child_pointer.load();
  return child >= 0 ? child == 1 : s.pointer_visible.load();
}

bool needs_present() {
  bool pointer = pointer_shown_now();
  return s.shown_generation != graph::detail::generation() || pointer != s.shown_pointer ||
         (pointer && (s.mx != s.shown_mx || s.my != s.shown_my));
}

void tell_frame(const char* what, const std::string& program, uint64_t ms_ago) {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  long long us = static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000 - static_cast<long long>(ms_ago) * 1000;
  std::fprintf(stderr, "%s %s %lld.%06lld\n", what, program.c_str(), us / 1000000, us % 1000000);
  std::fflush(stderr);
}

// The picture's place in the drawing area: the largest whole factor that
// fits, centred; below one, the largest proportional size that fits.
void lay_out() {
  SDL_GetWindowSize(s.window, &s.win_w, &s.win_h);
  if (SDL_GetRendererOutputSize(s.renderer, &s.out_w, &s.out_h) != 0) s.out_w = s.win_w, s.out_h = s.win_h;
  s.win_w = std::max(s.win_w, 1), s.win_h = std::max(s.win_h, 1);
  s.out_w = std::max(s.out_w, 1), s.out_h = std::max(s.out_h, 1);
  int f = std::min(s.out_w / s.w, s.out_h / s.h), vw, vh;
  if (f >= 1) {
    vw = s.w * f;
    vh = s.h * f;
  } else {
    double k = std::min(s.out_w / double(s.w), s.out_h / double(s.h));
    vw = std::max(1, static_cast<int>(s.w * k));
    vh = std::max(1, static_cast<int>(s.h * k));
  }
  s.view = {(s.out_w - vw) / 2, (s.out_h - vh) / 2, vw, vh};
}

// A point of the window (as SDL's events give it) in framebuffer pixels;
// beyond the picture, its nearest edge.
void to_screen(int wx, int wy, int* x, int* y) {
  double ox = (wx + 0.5) * s.out_w / s.win_w, oy = (wy + 0.5) * s.out_h / s.win_h;
  int fx = static_cast<int>(std::floor((ox - s.view.x) * s.w / s.view.w));
  int fy = static_cast<int>(std::floor((oy - s.view.y) * s.h / s.view.h));
  *x = std::clamp(fx, 0, s.w - 1);
  *y = std::clamp(fy, 0, s.h - 1);
}

// The window point at the middle of a framebuffer pixel.
void to_window(int x, int y, int* wx, int* wy) {
  double ox = s.view.x + (x + 0.5) * s.view.w / s.w, oy = s.view.y + (y + 0.5) * s.view.h / s.h;
  *wx = static_cast<int>(ox * s.win_w / s.out_w);
  *wy = static_cast<int>(oy * s.win_h / s.out_h);
}

void present() {
  s.wake_pending.store(false);  // what is drawn after the copy wakes us anew
  {
    auto lock = graph::detail::lock_framebuffer();
    s.shown_generation = graph::detail::generation();
    bool theirs = false;
    {
      std::lock_guard<std::mutex> hold(s.set_lock);
      theirs = s.composed_generation == s.shown_generation && s.composed.size() == s.pixels.size();
      if (theirs) std::copy(s.composed.begin(), s.composed.end(), s.pixels.begin());
    }
    if (!theirs) underlay::compose(graph::framebuffer(), s.w, s.h, s.pixels.data());
  }
  const bool pointer = pointer_shown_now();
  const int mx = s.mx, my = s.my;  // only this thread writes them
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
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, &s.view);
  SDL_RenderPresent(s.renderer);
  s.shown_pointer = pointer;
  s.shown_mx = mx;
  s.shown_my = my;
  const uint64_t before = s.last_present;
  s.last_present = SDL_GetTicks64();
  s.due_since = 0;
  if (s.tell_frames && s.shown_generation != s.blank_generation) {
    std::string source;
    uint64_t named_at = 0;
    {
      std::lock_guard<std::mutex> hold(s.set_lock);
      source = s.source;
      named_at = s.source_generation;
    }
    if (source != s.told_source && s.shown_generation != named_at) {
      if (!s.told_source.empty()) tell_frame("ZEVANORT_LAST_FRAME", s.told_source, s.last_present - before);
      tell_frame("ZEVANORT_FIRST_FRAME", source, 0);
      s.told_source = source;
    }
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

void push_key(uint8_t a) { inq::push_key(a); }
void push_ext(uint8_t scan) { inq::push_ext(scan); }

void toggle_fullscreen() {
  s.fullscreen = !s.fullscreen;
  SDL_SetWindowFullscreen(s.window, s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  lay_out();
  s.expose = true;
}

// A key and the scan code of the extended key it gives.
struct KeyScan {
  SDL_Keycode sym;
  uint8_t scan;
};

constexpr KeyScan kExtendedKeys[] = {
    {SDLK_UP, kbd::kUp},       {SDLK_DOWN, kbd::kDown},     {SDLK_LEFT, kbd::kLeft}, {SDLK_RIGHT, kbd::kRight},
    {SDLK_PAGEUP, kbd::kPgUp}, {SDLK_PAGEDOWN, kbd::kPgDn}, {SDLK_HOME, kbd::kHome}, {SDLK_END, kbd::kEnd},
    {SDLK_DELETE, kbd::kDel},  {SDLK_INSERT, kbd::kIns},    {SDLK_F12, kbd::kF12},
};

// The keypad without Num Lock moves the cursor.
constexpr KeyScan kKeypadKeys[] = {
    {SDLK_KP_8, kbd::kUp},    {SDLK_KP_2, kbd::kDown}, {SDLK_KP_4, kbd::kLeft},
    {SDLK_KP_6, kbd::kRight}, {SDLK_KP_9, kbd::kPgUp}, {SDLK_KP_3, kbd::kPgDn},
    {SDLK_KP_7, kbd::kHome},  {SDLK_KP_1, kbd::kEnd},  {SDLK_KP_PERIOD, kbd::kDel},
};

// The scan code of a key in a table, or 0.
template <size_t N>
uint8_t scan_of(const KeyScan (&table)[N], SDL_Keycode sym) {
  for (const KeyScan& k : table)
    if (k.sym == sym) return k.scan;
  return 0;
}

// The control characters of keys that give no text.
uint8_t control_char(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_BACKSPACE:
      return 8;
    default:
      return 0;
  }
}

// The keys that give no text: control characters and the extended keys.
void key_down(const SDL_KeyboardEvent& k) {
  const SDL_Keycode sym = k.keysym.sym;
  const uint16_t mod = k.keysym.mod;
  // F11 and Alt+Enter are the window's: full screen on and off.
  if (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT))) {
    if (!k.repeat) toggle_fullscreen();
    return;
  }
  if ((mod & KMOD_CTRL) && sym >= SDLK_a && sym <= SDLK_z) {
    push_key(static_cast<uint8_t>(sym - SDLK_a + 1));  // Ctrl-C gives 3
    return;
  }
  if (sym == SDLK_TAB) {
    if (mod & KMOD_SHIFT) push_ext(kbd::kShiftTab);
    else push_key(9);
    return;
  }
  if (uint8_t c = control_char(sym)) {
    push_key(c);
    return;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    push_ext(static_cast<uint8_t>(kbd::kF1 + (sym - SDLK_F1)));
    return;
  }
  uint8_t scan = scan_of(kExtendedKeys, sym);
  if (scan == 0 && !(mod & KMOD_NUM)) scan = scan_of(kKeypadKeys, sym);
  if (scan != 0) push_ext(scan);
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

void window_event(const SDL_WindowEvent& w, const window::Forward* fw) {
  switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
      if (fw) {
        fw->close();
      } else {
        kbd::close_arrived();
        inq::wake();
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      lay_out();
      s.expose = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      s.expose = true;
      break;
    default:
      break;
  }
}

void mouse_motion(const SDL_MouseMotionEvent& m, const window::Forward* fw) {
  // A pointer put by the program and not there yet wins over an old move.
  if (s.move_pending.load()) return;
  to_screen(m.x, m.y, &s.mx, &s.my);
  inq::pointer_at(s.mx, s.my);
  if (fw) {
    int x, y, b;
    inq::pointer_now(&x, &y, &b);
    fw->pointer(x, y, b, false);
  }
}

void mouse_button(const SDL_MouseButtonEvent& m, const window::Forward* fw) {
  int bit = m.button == SDL_BUTTON_LEFT ? 1 : m.button == SDL_BUTTON_RIGHT ? 2 : m.button == SDL_BUTTON_MIDDLE ? 4 : 0;
  if (bit == 0) return;
  to_screen(m.x, m.y, &s.mx, &s.my);
  int x, y, b;
  inq::pointer_now(&x, &y, &b);
  b = m.type == SDL_MOUSEBUTTONDOWN ? b | bit : b & ~bit;
  inq::button_change(s.mx, s.my, b);
  if (fw) fw->pointer(s.mx, s.my, b, true);
}

void handle(const SDL_Event& e) {
  if (e.type == s.wake_event) return;
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
    uint8_t shifts = shift_bits(e.key.keysym.mod);
    if (g_shifts.exchange(shifts) != shifts && s.forward.load()) s.forward.load()->shifts(shifts);
  }
  const window::Forward* fw = s.forward.load();
  switch (e.type) {
    case SDL_QUIT:  // follows the close of the last window: that was the request
      return;
    case SDL_WINDOWEVENT:
      window_event(e.window, fw);
      return;
    case SDL_KEYDOWN:
      key_down(e.key);
      if (fw) fw->keys();
      return;
    case SDL_TEXTINPUT:
      text_input(e.text.text);
      if (fw) fw->keys();
      return;
    case SDL_MOUSEMOTION:
      mouse_motion(e.motion, fw);
      return;
    case SDL_MOUSEWHEEL: {
      int n = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (n == 0) return;
      inq::wheel(-n);  // SDL counts a turn away from the user as positive
      if (fw) fw->wheel(-n);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouse_button(e.button, fw);
      return;
    default:
      return;
  }
}

// What other threads asked of the window: a new title, the pointer put
// somewhere by the program.
void take_requests() {
  std::string title;
  bool title_due = false, move_due = false;
  int x = 0, y = 0;
  {
    std::lock_guard<std::mutex> hold(s.set_lock);
    std::swap(title_due, s.title_due);
    std::swap(move_due, s.move_due);
    if (title_due) title = s.title;
    x = s.move_x, y = s.move_y;
  }
  if (title_due) SDL_SetWindowTitle(s.window, title.c_str());
  if (move_due) {
    s.mx = std::clamp(x, 0, s.w - 1);
    s.my = std::clamp(y, 0, s.h - 1);
    int wx, wy;
    to_window(s.mx, s.my, &wx, &wy);
    SDL_WarpMouseInWindow(s.window, wx, wy);
    s.move_pending.store(false);
  }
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
  std::string title;
  {
    std::lock_guard<std::mutex> hold(s.set_lock);
    title = s.title;
    s.title_due = false;
  }
  s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.w * f, s.h * f,
                              SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (s.window) s.renderer = SDL_CreateRenderer(s.window, -1, 0);
  if (s.window && !s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (s.renderer) {
    SDL_SetWindowMinimumSize(s.window, s.w / 2, s.h / 2);
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s.w, s.h);
    lay_out();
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
  s.tell_frames = tell && *tell;
  s.told_source.clear();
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
    take_requests();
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

bool can_answer() { return true; }

void mouse_reset() {}

// Function 4: the pointer is there from now on; the window thread moves the
// desktop's pointer after it.
void mouse_set_position(int x, int y) {
  x = std::clamp(x, 0, s.w - 1);
  y = std::clamp(y, 0, s.h - 1);
  inq::put_pointer(x, y);
  window::move_pointer(x, y);
}

uint8_t shift_flags() { return g_shifts.load(); }

void shown_changed() {
  bool visible = mouse::pointer_shown();
  if (s.pointer_visible.exchange(visible) != visible) wake_window();
}

const kbd::KeySource kKeys{
    .pressed = inq::key_pressed, .read = inq::read_key, .can_answer = can_answer, .shift_flags = shift_flags};
const mouse::MouseSource kMouse{inq::mouse_read, mouse_reset, shown_changed, mouse_set_position, inq::take_wheel};

void at_exit() { sdl_close(); }

}  // namespace

bool sdl_open() {
  sdl_close();
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!(forced && *forced) && !display) return false;
  s.w = graph::screen_width();
  s.h = graph::screen_height();
  s.mx = s.w / 2;
  s.my = s.h / 2;
  inq::reset(s.mx, s.my);
  inq::set_read_hook(nullptr);
  s.forward.store(nullptr);
  s.child_pointer.store(-1);
  {
    std::lock_guard<std::mutex> hold(s.set_lock);
    s.source = program_invocation_short_name ? program_invocation_short_name : "zevanort";
    s.source_generation = ~0ull;
    s.move_due = false;
  }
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

void sdl_title(const std::string& utf8) { window::set_title(utf8); }

void sdl_bell() {
  if (!s.thread.joinable()) return;
  s.bells.fetch_add(1);
  wake_window();
}

}  // namespace video

namespace video::window {

void set_forward(const Forward* forward) { s.forward.store(forward); }

void show_pointer(bool shown) {
  s.child_pointer.store(shown ? 1 : 0);
  wake_window();
}

void move_pointer(int x, int y) {
  {
    std::lock_guard<std::mutex> hold(s.set_lock);
    s.move_due = true;
    s.move_x = x;
    s.move_y = y;
  }
  s.move_pending.store(true);
  inq::pointer_at(std::clamp(x, 0, s.w - 1), std::clamp(y, 0, s.h - 1));
  push_wake();
}

void set_title(const std::string& utf8) {
  {
    std::lock_guard<std::mutex> hold(s.set_lock);
    s.title = utf8;
    s.title_due = true;
  }
  if (s.thread.joinable()) push_wake();
}

void set_composed(const uint32_t* argb, size_t n, uint64_t generation) {
  std::lock_guard<std::mutex> hold(s.set_lock);
  if (!argb) {
    s.composed_generation = ~0ull;
    return;
  }
  s.composed.assign(argb, argb + n);
  s.composed_generation = generation;
}

void set_source(const std::string& name) {
  std::lock_guard<std::mutex> hold(s.set_lock);
  s.source = name;
  s.source_generation = graph::detail::generation();
}

}  // namespace video::window
