// Probe of the DOS layer for bench/dosnames.py, built against the layer of
// each tree it compares: in the current directory (drive C), lists "*.*"
// with find first / find next, then opens one entry of the listing by its
// DOS name. Prints one line per measurement as soon as it is taken:
//   list <ms>    the first listing, names made
//   open <ms>    one open of a listed name after the listing (median of 11)
//   relist <ms>  a second listing
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<std::string> list_all() {
  std::vector<std::string> r;
  dos::FindData f;
  for (int e = dos::find_first("*.*", 0, &f); e == 0; e = dos::find_next(&f)) r.push_back(f.name);
  return r;
}

}  // namespace

int main() {
  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::string> names = list_all();
  std::printf("list %.3f\n", ms_since(t0));
  std::fflush(stdout);
  if (names.empty()) return 1;
  const std::string& target = names[names.size() / 2];
  std::vector<double> opens;
  for (int i = 0; i < 11; ++i) {
    dos::Handle h;
    t0 = std::chrono::steady_clock::now();
    int e = dos::open(target, dos::OpenMode::Read, &h);
    opens.push_back(ms_since(t0));
    if (e != 0) {
      std::fprintf(stderr, "open %s: %d\n", target.c_str(), e);
      return 1;
    }
    dos::close(h);
    if (i == 0) {
      // A single open takes long in a layer that makes the names anew on
      // every call: one is enough then.
      if (opens[0] > 1000) break;
    }
  }
  std::sort(opens.begin(), opens.end());
  std::printf("open %.3f\n", opens[opens.size() / 2]);
  std::fflush(stdout);
  t0 = std::chrono::steady_clock::now();
  list_all();
  std::printf("relist %.3f\n", ms_since(t0));
  return 0;
}
