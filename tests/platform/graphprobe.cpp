// A small graphics program for the backend tests: it starts graphics the way
// the interactive programs do and reports what reaches it.
//   graphprobe echo    draw a test picture, then print every key (with the
//                      clock) and every mouse change until Esc
//   graphprobe noinit  draw without starting graphics
//   graphprobe start   print the result of the graphics start
//   graphprobe mouse   print the answer of the mouse reset
//   graphprobe delay   wait 10 virtual minutes, print the clock, then wait for a key
//   graphprobe press   poll only the mouse until the left button is down
//   graphprobe compute draw the test picture, print "drawn", then compute
//                      for 5 s without polling anything
//   graphprobe delayclick  print "ready", wait 2.5 s, print three mouse polls
//   graphprobe hold [compute]  save the whole screen to a temporary file,
//                      print its name, then the echo loop (or compute 10 s)
//   graphprobe report [many]  console text (with many: 62 lines first) and
//                      a wait for Enter in graphics, then a key
//   graphprobe bell    ring the bell three times, then the echo loop
//   graphprobe keys    no graphics: print the terminal's keys until "q"
//   graphprobe pollenter  no graphics: poll the terminal once, then wait for Enter
//   graphprobe wheel   the echo loop with the wheel switched on (function 11h):
//                      mouse lines carry the wheel's count, key lines the
//                      shift keys; "p" puts the pointer at 100, 50 (function 4)
#include <chrono>
#include <cstdio>
#include <string>

#include "common/runtime.h"
#include "platform/dos/console.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/vectors.h"
#include "platform/graph/graph.h"
#include "platform/input/clock.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/video/video.h"
#include "ui/fenster.h"

namespace {

dos::Regs mouse_call(uint16_t fn) {
  dos::Regs r;
  r.ax = fn;
  dos::intr(mouse::kMouseInt, r);
  return r;
}

void on_exit() {
  std::printf("exit chain\n");
  std::fflush(stdout);
}

// Blue screen, a grey panel with a red "Ok".
bool picture() {
  graph::init_graph();
  int r = graph::graph_result();
  if (r != graph::grOk) {
    std::printf("start %d\n", r);
    return false;
  }
  graph::set_fill_style_solid(1);
  graph::bar(0, 0, graph::get_max_x(), graph::get_max_y());
  graph::set_fill_style_solid(7);
  graph::bar(10, 10, 109, 59);
  graph::set_color(4);
  graph::out_text_xy(20, 20, "Ok");
  return true;
}

// Work that polls nothing: no key, no mouse, no clock, no drawing.
void compute(int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  volatile unsigned long n = 0;
  while (std::chrono::steady_clock::now() < end) n = n + 1;
}

int echo_loop();

int echo() {
  if (!picture()) return 0;
  return echo_loop();
}

int echo_loop() {
  dos::Regs reset = mouse_call(0);
  mouse_call(1);
  std::printf("ready %d\n", reset.ax == 0xFFFF ? 1 : 0);
  std::fflush(stdout);
  int lx = -1, ly = -1, lb = -1;
  for (;;) {
    if (kbd::key_pressed()) {
      uint8_t k = kbd::read_key();
      std::printf("key %d at %llu\n", k, static_cast<unsigned long long>(clk::now_ms()));
      std::fflush(stdout);
      if (k == 27) break;
    }
    dos::Regs m = mouse_call(3);
    if (reset.ax == 0xFFFF && (m.cx != lx || m.dx != ly || m.bx != lb)) {
      lx = m.cx, ly = m.dx, lb = m.bx;
      std::printf("mouse %d %d %d\n", lx, ly, lb);
      std::fflush(stdout);
    }
  }
  graph::close_graph();
  std::printf("end\n");
  return 0;
}

// The wheel, the shift keys and the pointer put by the program.
int wheel() {
  if (!picture()) return 0;
  mouse_call(0);
  dos::Regs w = mouse_call(0x11);
  std::printf("wheel %04X %d\n", w.ax, w.cx);
  std::fflush(stdout);
  int lx = -1, ly = -1, lb = -1;
  for (;;) {
    if (kbd::key_pressed()) {
      uint8_t k = kbd::read_key();
      std::printf("key %d shift %d\n", k, kbd::shift_flags());
      std::fflush(stdout);
      if (k == 27) break;
      if (k == 'p') {
        dos::Regs r;
        r.ax = 4;
        r.cx = 100;
        r.dx = 50;
        dos::intr(mouse::kMouseInt, r);
      }
    }
    dos::Regs m = mouse_call(3);
    const int b = m.bx & 0xFF, turned = static_cast<int8_t>(m.bx >> 8);
    if (m.cx != lx || m.dx != ly || b != lb || turned != 0) {
      lx = m.cx, ly = m.dx, lb = b;
      std::printf("mouse %d %d %d %d\n", lx, ly, lb, turned);
      std::fflush(stdout);
    }
  }
  graph::close_graph();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  video::set_title("graphprobe");
  // The machine's mouse driver is resident before the program draws.
  mouse::install();
  dos::exit_chain_add(on_exit);
  if (mode == "echo") return echo();
  if (mode == "wheel") return wheel();
  if (mode == "noinit") {
    std::printf("drawing\n");
    std::fflush(stdout);
    graph::line(0, 0, 10, 10);
    std::printf("drawn\n");
    return 0;
  }
  if (mode == "start") {
    graph::init_graph();
    int r = graph::graph_result();
    std::printf("start %d %s\n", r, graph::grapherror_msg(r).c_str());
    return 0;
  }
  if (mode == "mouse") {
    dos::Regs r = mouse_call(0);
    std::printf("reset %04X %d\n", r.ax, r.bx);
    return 0;
  }
  if (mode == "delay") {
    graph::init_graph();
    uint64_t t0 = clk::now_ms();
    clk::delay_ms(600000);
    std::printf("waited %llu\n", static_cast<unsigned long long>(clk::now_ms() - t0));
    std::fflush(stdout);
    std::printf("key %d\n", kbd::read_key());
    return 0;
  }
  if (mode == "compute") {
    if (!picture()) return 0;
    std::printf("drawn\n");
    std::fflush(stdout);
    compute(5);
    std::printf("done\n");
    return 0;
  }
  if (mode == "delayclick") {
    if (!picture()) return 0;
    mouse_call(0);
    mouse_call(1);
    std::printf("ready\n");
    std::fflush(stdout);
    clk::delay_ms(2500);
    for (int i = 0; i < 3; ++i) {
      dos::Regs m = mouse_call(3);
      std::printf("mouse %d %d %d\n", m.cx, m.dx, m.bx);
    }
    return 0;
  }
  if (mode == "hold") {
    if (!picture()) return 0;
    static fenster::saved_area area;
    fenster::save_area(area, 0, 0, 0, static_cast<int16_t>(graph::get_max_x()),
                       static_cast<int16_t>(graph::get_max_y()));
    std::printf("held %s %d\n", area.file_name.c_str(), fenster::area_result);
    std::fflush(stdout);
    if (argc > 2 && std::string(argv[2]) == "compute") {
      compute(10);
      std::printf("computed\n");
      return 0;
    }
    return echo_loop();
  }
  if (mode == "report") {
    if (!picture()) return 0;
    if (kbd::key_pressed()) (void)kbd::read_key();
    if (argc > 2 && std::string(argv[2]) == "many")  // more lines than the screen has rows
      for (int i = 1; i <= 62; ++i) con::write_line("Zeile " + std::to_string(i));
    con::write_line("Reset von zev.TMP von Kelin meldet Fehler:");
    con::write("IOResult = 2\a");
    con::write_line("");
    con::wait_enter();
    std::printf("after\n");
    std::fflush(stdout);
    while (!kbd::key_pressed()) {
    }
    std::printf("key %d\n", kbd::read_key());
    return 0;
  }
  if (mode == "runerror") {  // the run-time error stop while graphics are on
    if (!picture()) return 0;
    rt::run_error(101, "Write(x)");
  }
  if (mode == "bell") {
    if (!picture()) return 0;
    for (int i = 0; i < 3; ++i) con::bell();
    std::printf("rang\n");
    std::fflush(stdout);
    return echo_loop();
  }
  if (mode == "keys") {
    (void)kbd::key_pressed();  // the terminal is the program's from here on
    std::printf("listening\n");
    std::fflush(stdout);
    for (;;) {
      if (!kbd::key_pressed()) {
        clk::delay_ms(5);
        continue;
      }
      uint8_t k = kbd::read_key();
      if (k == 'q') break;
      std::printf("%d ", k);
    }
    std::printf("end\n");
    return 0;
  }
  if (mode == "pollenter") {
    (void)kbd::key_pressed();
    std::printf("polled\n");
    std::fflush(stdout);
    con::wait_enter();
    std::printf("entered\n");
    return 0;
  }
  if (mode == "press") {
    graph::init_graph();
    mouse_call(0);
    while (!(mouse_call(3).bx & 1)) {
    }
    std::printf("pressed\n");
    return 0;
  }
  std::fprintf(stderr, "graphprobe: unknown mode\n");
  return 2;
}
