/*
 * Feeds scripted mouse states and a virtual clock to the toolkit through its source tables. Reads
 * and delays work on the same globals that the accessors report, so feed_mouse must come first: it
 * clears them before it installs both tables. queue_mouse leaves the tables and the counters
 * alone.
 */
#include "ui/feed.h"

#include <deque>

#include "platform/input/clocksource.h"
#include "platform/input/mousesource.h"

namespace uitest {
namespace {

std::deque<MouseState> g_states;
MouseState g_last;
int g_reads = 0;
std::vector<uint32_t> g_delays;
uint64_t g_now = 0;

void fed_read(int* x, int* y, int* b) {
  ++g_reads;
  if (!g_states.empty()) {
    g_last = g_states.front();
    g_states.pop_front();
  } else {
    g_last.buttons = 0;
  }
  *x = g_last.x;
  *y = g_last.y;
  *b = g_last.buttons;
}
void fed_reset() {}
const mouse::MouseSource kFedMouse{fed_read, fed_reset};

uint64_t now() { return g_now; }
void delay(uint32_t ms) {
  g_delays.push_back(ms);
  // Time moves only here: after delays of 20 and 30, now() gives 50, with no real waiting.
  g_now += ms;
}
const clk::ClockSource kVirtual{now, delay, nullptr};

}  // namespace

void feed_mouse(const std::vector<MouseState>& states) {
  g_states.assign(states.begin(), states.end());
  g_last = MouseState{};
  g_reads = 0;
  g_delays.clear();
  g_now = 0;
  mouse::set_mouse_source(&kFedMouse);
  clk::set_clock_source(&kVirtual);
}

void queue_mouse(const std::vector<MouseState>& states) {
  g_states.insert(g_states.end(), states.begin(), states.end());
}

int mouse_reads() { return g_reads; }
const std::vector<uint32_t>& delays() { return g_delays; }
uint64_t virtual_ms() { return g_now; }

}  // namespace uitest
