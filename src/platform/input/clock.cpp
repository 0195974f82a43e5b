// Waiting and the time of day, from the host clock unless a backend supplies
// its own (the headless backend's virtual time).
#include "platform/input/clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/dos/exitproc.h"
#include "platform/input/clocksource.h"

namespace clk {
namespace {

const ClockSource* g_source = nullptr;

uint64_t host_now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

uint32_t host_time_of_day_ms() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return static_cast<uint32_t>(((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000 + ms);
}

}  // namespace

void set_clock_source(const ClockSource* source) { g_source = source; }

void delay_ms(uint32_t ms) {
  dos::check_end();
  if (g_source && g_source->delay_ms) {
    g_source->delay_ms(ms);
    return;
  }
  // In slices, so that an end asked from outside is taken within a tenth.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    dos::check_end();
    auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(100)));
  }
}

uint64_t now_ms() {
  dos::check_end();
  return g_source && g_source->now_ms ? g_source->now_ms() : host_now_ms();
}

// DOS's time of day has hundredths of a second.
void get_time(uint16_t* hour, uint16_t* minute, uint16_t* second, uint16_t* hundredths) {
  uint32_t t = g_source && g_source->time_of_day_ms ? g_source->time_of_day_ms() : host_time_of_day_ms();
  t %= 24u * 3600u * 1000u;
  if (hour) *hour = static_cast<uint16_t>(t / 3600000u);
  if (minute) *minute = static_cast<uint16_t>(t / 60000u % 60u);
  if (second) *second = static_cast<uint16_t>(t / 1000u % 60u);
  if (hundredths) *hundredths = static_cast<uint16_t>(t % 1000u / 10u);
}

}  // namespace clk
