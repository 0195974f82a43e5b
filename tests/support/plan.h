// A drawing of many records for the benchmarks of the tracing program.
#pragma once

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace zevtest {

// n records as a traced plan (as bench/tablet.py makes them): mostly lines,
// many going on from the line before, the rest rectangles, circles and arcs
// up to 30 mm.
inline std::string traced_plan(int n) {
  std::mt19937 rnd(1);
  std::uniform_real_distribution<double> ux(0, 240), uy(0, 160), d(-30, 30), r(1, 30), a(0, 359), s(10, 300), k(0, 1);
  std::string out;
  char buf[200];
  double lx = -1, ly = -1;
  for (int i = 0; i < n; ++i) {
    const double kind = k(rnd);
    if (kind < 0.7) {
      double x = lx >= 0 && k(rnd) < 0.5 ? lx : ux(rnd), y = lx >= 0 && k(rnd) < 0.5 ? ly : uy(rnd);
      double x2 = std::clamp(x + d(rnd), 0.0, 240.0), y2 = std::clamp(y + d(rnd), 0.0, 160.0);
      std::snprintf(buf, sizeof buf, "L\r\n%.2f\r\n%.2f\r\n%.2f\r\n%.2f\r\n", x, y, x2, y2);
      lx = x2, ly = y2;
    } else if (kind < 0.8) {
      double x = ux(rnd), y = uy(rnd);
      std::snprintf(buf, sizeof buf, "R\r\n%.2f\r\n%.2f\r\n%.2f\r\n%.2f\r\n", x, y, x + d(rnd), y + d(rnd));
      lx = -1;
    } else if (kind < 0.9) {
      std::snprintf(buf, sizeof buf, "K\r\n%.2f\r\n%.2f\r\n%.2f\r\n0\r\n0\r\n", ux(rnd), uy(rnd), r(rnd));
      lx = -1;
    } else {
      const double x = ux(rnd), y = uy(rnd), a1 = a(rnd);
      std::snprintf(buf, sizeof buf, "B\r\n%.2f\r\n%.2f\r\n%.2f\r\n%.2f\r\n%.2f\r\n%.2f\r\n%.2f\r\n0\r\n0\r\n", x, y,
                    a1, a1 + s(rnd), r(rnd), x, y);
      lx = -1;
    }
    out += buf;
  }
  return out;
}

}  // namespace zevtest
