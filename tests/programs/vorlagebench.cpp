// The tracing program's underlay measured in this process, on the headless
// screen, with the program's own modules: an image loaded and shown (read
// through the DOS layer, decoded, laid under the view and composed into the
// picture a window shows), the memory it takes, and the redraw after a step
// of zoom or pan with the underlay and a drawing of many figures (the
// figures drawn anew into the view, the underlay placed anew, the picture
// composed). bench/vorlage.sh runs it.
//
//   vorlagebench IMAGE [--figures N] [--steps N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/hostpaths.h"
#include "platform/graph/backend.h"
#include "platform/graph/graph.h"
#include "platform/graph/underlay.h"
#include "platform/video/video.h"
#include "programs/tablet/figur.h"
#include "programs/tablet/flaeche.h"
#include "programs/tablet/vorlage.h"
#include "programs/tablet/zeichnung.h"
#include "support/plan.h"
#include "ui/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A line of /proc/self/status in kilobytes (VmRSS, VmHWM).
long status_kb(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key) + 1);
  return -1;
}

// The picture a window would show now.
void zeigen(std::vector<uint32_t>& out) {
  auto lock = graph::detail::lock_framebuffer();
  underlay::compose(graph::framebuffer(), graph::screen_width(), graph::screen_height(), out.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "vorlagebench IMAGE [--figures N] [--steps N]\n");
    return 2;
  }
  const std::string image = argv[1];
  int figures = 10000, steps = 200;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--figures")) figures = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--steps")) steps = std::atoi(argv[i + 1]);
  }
  setenv("ZEVANORT_VIDEO", "headless", 1);
  setenv("ZEVANORT_DRIVES", "C=/", 1);
  unsetenv("ZEVANORT_SCRIPT");
  screen::screen_start();
  flaeche::set_area(screen::max_x + 1, screen::max_y - 2 * screen::row_height + 1, 240, 160);
  std::vector<uint32_t> picture(static_cast<size_t>(graph::screen_width()) * graph::screen_height());
  figur::neu_zeichnen(figur::ansicht_kasten());
  zeigen(picture);

  std::string dos_path;
  if (dos::host_to_dos_path(image, &dos_path) != 0) {
    std::fprintf(stderr, "%s lies on no drive\n", image.c_str());
    return 1;
  }
  const long rss0 = status_kb("VmRSS:"), hwm0 = status_kb("VmHWM:");
  const auto t0 = Clock::now();
  const underlay::Loaded l = vorlage::laden(dos_path);
  if (!l.image) {
    std::fprintf(stderr, "%s not loaded (problem %d)\n", image.c_str(), static_cast<int>(l.problem));
    return 1;
  }
  vorlage::platzieren();
  zeigen(picture);
  const double load_ms = ms(Clock::now() - t0);
  const long rss1 = status_kb("VmRSS:"), hwm1 = status_kb("VmHWM:");
  const double pixels = static_cast<double>(l.width) * l.height;
  std::printf("image %d x %d (%.1f Mpx), %.0f dpi\n", l.width, l.height, pixels / 1e6, l.dpi_x);
  std::printf("load and show: %.0f ms (budget 1000 ms)\n", load_ms);
  std::printf("memory held: %.1f MB, %.2f bytes a pixel (budget 3); peak while loading %.2f bytes a pixel\n",
              (rss1 - rss0) / 1024.0, (rss1 - rss0) * 1024.0 / pixels, (std::max(hwm1, hwm0) - rss0) * 1024.0 / pixels);

  zeichnung::laden_text(zevtest::traced_plan(figures));
  // Steps as a user takes them: zoom in at a pixel, move, zoom out.
  std::mt19937 rnd(2);
  std::uniform_int_distribution<int> px(40, 600), py(40, 400), pan(-64, 64);
  std::vector<double> times;
  for (int i = 0; i < steps; ++i) {
    ansicht::Ansicht& v = flaeche::view;
    const int kind = i % 4;
    if (kind == 0 || v.stufe == 0) ansicht::zoomen(v, 3, px(rnd), py(rnd));
    else if (kind == 3) ansicht::zoomen(v, -3, px(rnd), py(rnd));
    else ansicht::schieben(v, pan(rnd), pan(rnd));
    const auto s0 = Clock::now();
    figur::neu_zeichnen(figur::ansicht_kasten());
    vorlage::platzieren();
    zeigen(picture);
    times.push_back(ms(Clock::now() - s0));
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2], worst = times.back();
  // The whole area with every figure in it: the heaviest redraw.
  ansicht::ganz(flaeche::view);
  const auto w0 = Clock::now();
  figur::neu_zeichnen(figur::ansicht_kasten());
  vorlage::platzieren();
  zeigen(picture);
  const double whole = ms(Clock::now() - w0);
  std::printf(
      "redraw after a zoom or pan step, %d figures: median %.2f ms, worst %.2f ms, whole area %.2f ms "
      "(budget 16 ms)\n",
      figures, median, worst, whole);
  graph::close_graph();
  return load_ms < 1000 && worst < 16 && whole < 16 && (rss1 - rss0) * 1024.0 / pixels <= 3 ? 0 : 1;
}
