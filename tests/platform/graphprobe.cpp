// A small graphics program for the backend tests: it starts graphics the way
// the interactive programs do and reports what reaches it.
//   graphprobe echo    draw a test picture, then print every key (with the
//                      clock) and every mouse change until Esc
//   graphprobe noinit  draw without starting graphics
//   graphprobe start   print the result of the graphics start
//   graphprobe mouse   print the answer of the mouse reset
//   graphprobe delay   wait 10 virtual minutes, print the clock, then wait for a key
//   graphprobe press   poll only the mouse until the left button is down
#include <cstdio>
#include <string>

#include "platform/dos/exitproc.h"
#include "platform/dos/vectors.h"
#include "platform/graph/graph.h"
#include "platform/input/clock.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"

namespace {

dos::Regs mouse_call(uint16_t fn) {
  dos::Regs r;
  r.ax = fn;
  dos::intr(mouse::kMouseInt, r);
  return r;
}

void on_exit() { std::printf("exit chain\n"); std::fflush(stdout); }

int echo() {
  graph::init_graph();
  int r = graph::graph_result();
  if (r != graph::grOk) {
    std::printf("start %d\n", r);
    return 0;
  }
  graph::set_fill_style_solid(1);
  graph::bar(0, 0, graph::get_max_x(), graph::get_max_y());
  graph::set_fill_style_solid(7);
  graph::bar(10, 10, 109, 59);
  graph::set_color(4);
  graph::out_text_xy(20, 20, "Ok");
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

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  dos::exit_chain_add(on_exit);
  if (mode == "echo") return echo();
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
