// The tracing program's editing measured in this process, on the headless
// screen, with the program's own modules, on a drawing of many records: the
// drawing read from its file, drawn on the first screen and written back
// (each timed, and the memory the drawing holds), a click in the select mode (the nearest figure found, the one chosen
// before given back its colour, the new one drawn in the colour of the
// chosen with its handles), the first such click (which builds the search
// grid), and one search of the object snap as each pointer move makes it.
// bench/edit.sh runs it.
//
//   editbench [--records N] [--clicks N] [--zoom STEPS]
#include <unistd.h>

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
#include "platform/graph/graph.h"
#include "platform/video/video.h"
#include "programs/tablet/auswahl.h"
#include "programs/tablet/bearbeiten.h"
#include "programs/tablet/fang.h"
#include "programs/tablet/figur.h"
#include "programs/tablet/flaeche.h"
#include "programs/tablet/suchnetz.h"
#include "programs/tablet/zeichnung.h"
#include "support/plan.h"
#include "ui/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stat {
  double median, p95, worst;
};
Stat stat(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return {t[t.size() / 2], t[t.size() * 95 / 100], t.back()};
}

// The process's resident memory now and at its peak, in KB.
void resident(long* now, long* peak) {
  std::ifstream f("/proc/self/status");
  std::string key;
  long v;
  *now = *peak = 0;
  while (f >> key) {
    if (key == "VmRSS:" && f >> v) *now = v;
    if (key == "VmHWM:" && f >> v) *peak = v;
  }
}
// Whether two files hold the same bytes, read a piece at a time.
bool gleich(const std::string& x, const std::string& y) {
  std::ifstream a(x, std::ios::binary), b(y, std::ios::binary);
  std::vector<char> p(65536), q(65536);
  for (;;) {
    a.read(p.data(), p.size());
    b.read(q.data(), q.size());
    if (a.gcount() != b.gcount() || !std::equal(p.begin(), p.begin() + a.gcount(), q.begin())) return false;
    if (a.gcount() == 0) return true;
  }
}

// The peak starts again from the memory now.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace

int main(int argc, char** argv) {
  int records = 100000, clicks = 500, zoom = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--records")) records = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--clicks")) clicks = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--zoom")) zoom = std::atoi(argv[i + 1]);
  }
  setenv("ZEVANORT_VIDEO", "headless", 1);
  setenv("ZEVANORT_DRIVES", "C=/", 1);
  unsetenv("ZEVANORT_SCRIPT");
  screen::screen_start();
  flaeche::set_area(screen::max_x + 1, screen::max_y - 2 * screen::row_height + 1, 240, 160);
  // The drawing as a file in a folder of its own, read as the program reads
  // the drawing it opens.
  char dir[] = "/tmp/editbench.XXXXXX";
  if (!mkdtemp(dir)) return 2;
  const std::string file = std::string(dir) + "/PLAN.ZEV", saved = std::string(dir) + "/ZEV.TMP";
  size_t bytes = 0;
  {
    const std::string text = zevtest::traced_plan(records);
    bytes = text.size();
    std::ofstream(file, std::ios::binary) << text;
  }
  figur::neu_zeichnen(figur::ansicht_kasten());
  long rss0, peak0, rss1, peak1, rss2, peak2;
  reset_peak();
  resident(&rss0, &peak0);
  auto t0 = Clock::now();
  if (zeichnung::laden("C:" + file) != 0) return 2;
  const double load = ms(Clock::now() - t0);
  resident(&rss1, &peak1);
  reset_peak();
  if (zoom > 0) ansicht::zoomen(flaeche::view, zoom, flaeche::area_w / 2.0, flaeche::area_h / 2.0);
  t0 = Clock::now();
  figur::neu_zeichnen(figur::ansicht_kasten());
  const double first_screen = ms(Clock::now() - t0);
  t0 = Clock::now();
  zeichnung::schreiben("C:" + saved);
  const double save = ms(Clock::now() - t0);
  resident(&rss2, &peak2);
  const bool same = gleich(file, saved);
  std::remove(file.c_str());
  std::remove(saved.c_str());
  rmdir(dir);

  std::mt19937 rnd(2);
  std::uniform_int_distribution<int> px(0, flaeche::area_w - 1), py(12, flaeche::area_h - 12);
  auto punkt = [](int x, int y) { return flaeche::Punkt{flaeche::x_mm(x), flaeche::y_mm(y)}; };
  auto klick = [&](int x, int y) {
    const auto t0 = Clock::now();
    bearbeiten::druecken(x, y, punkt(x, y), false, false);
    bearbeiten::loslassen();
    return ms(Clock::now() - t0);
  };

  suchnetz::reset();  // the first click builds it
  long rss_vor, peak_vor;
  resident(&rss_vor, &peak_vor);
  reset_peak();
  const double first = klick(px(rnd), py(rnd));
  long rss3, peak3;
  resident(&rss3, &peak3);
  std::vector<double> times;
  int hits = 0;
  for (int i = 0; i < clicks; ++i) {
    times.push_back(klick(px(rnd), py(rnd)));
    hits += auswahl::anzahl() > 0;
  }
  const Stat c = stat(times);

  times.clear();
  int found = 0;
  const double reach = bearbeiten::kReichweite / flaeche::view.scale;
  for (int i = 0; i < clicks; ++i) {
    const int x = px(rnd), y = py(rnd);
    const auto t0 = Clock::now();
    const fang::Treffer t = fang::suchen({ansicht::mm_x(flaeche::view, x), ansicht::mm_y(flaeche::view, y)}, reach,
                                         bearbeiten::ausgelassen);
    times.push_back(ms(Clock::now() - t0));
    found += t.gefunden;
  }
  const Stat f = stat(times);

  std::printf("%d records, zoom %.1fx, %d clicks and %d pointer moves at random pixels\n", records,
              ansicht::zoom(flaeche::view), clicks, clicks);
  std::printf("read from its file (%.1f MB): %.1f ms; first screen %.1f ms; written back %.1f ms (%s)\n", bytes / 1e6,
              load, first_screen, save, same ? "the same bytes" : "BYTES DIFFER");
  std::printf(
      "memory: %.1f bytes a record held after reading, %.1f at the peak of reading, %.1f at the peak of writing\n",
      (rss1 - rss0) * 1024.0 / records, (peak1 - rss0) * 1024.0 / records, (peak2 - rss0) * 1024.0 / records);
  std::printf(
      "memory with the search grid built: %.1f bytes a record (the grid %.1f), %.1f at the peak of building it\n",
      (rss3 - rss0) * 1024.0 / records, (rss3 - rss_vor) * 1024.0 / records, (peak3 - rss0) * 1024.0 / records);
  std::printf("first click (builds the search grid): %.2f ms (budget 16 ms)\n", first);
  std::printf(
      "a click that chooses: median %.2f ms, 95%% %.2f ms, worst %.2f ms (budget 16 ms); %d of %d hit a figure\n",
      c.median, c.p95, c.worst, hits, clicks);
  std::printf("object snap search: median %.3f ms, 95%% %.3f ms, worst %.3f ms (budget 2 ms); %d of %d found a point\n",
              f.median, f.p95, f.worst, found, clicks);
  graph::close_graph();
  return same && first < 16 && c.worst < 16 && f.worst < 2 ? 0 : 1;
}
