// Times what the file dialog does when it shows a folder: list the drives
// and subdirectories and the matching files, sort them, write both list
// files and show the first page of each list. For bench/listing.sh.
//   listbench FOLDER RUNS   (FOLDER a DOS path; the working folder takes
//   the list files)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "filedialog/listing.h"
#include "platform/dos/dos.h"
#include "ui/listbox.h"
#include "ui/screen.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "listbench FOLDER RUNS\n");
    return 2;
  }
  int runs = std::max(1, std::atoi(argv[2]));
  screen::screen_start();
  listing::program_dir = dos::current_dir();
  std::vector<double> ms;
  size_t files = 0;
  for (int i = 0; i < runs; ++i) {
    if (dos::change_dir(argv[1]) != 0) {
      std::fprintf(stderr, "no folder %s\n", argv[1]);
      return 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    std::string name = "*.*";
    int a = listing::verzliste();
    listbox::list_current = 2;
    listbox::list_x[2] = 300;
    listbox::list_y[2] = 100;
    listbox::list_file[2] = listing::list_file_name(listing::Kind::Directories);
    listbox::list_first_page[2] = 1;
    listbox::list_open(1);
    listbox::list_poll();
    int b = listing::dateiliste(name, dos::current_dir());
    listbox::list_current = 1;
    listbox::list_x[1] = 100;
    listbox::list_y[1] = 100;
    listbox::list_file[1] = listing::list_file_name(listing::Kind::Files);
    listbox::list_first_page[1] = 1;
    listbox::list_open(1);
    listbox::list_poll();
    auto t1 = std::chrono::steady_clock::now();
    if (a || b) {
      std::fprintf(stderr, "listing failed: %d %d\n", a, b);
      return 1;
    }
    files = listing::file_entries.size();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%zu files, %d runs: best %.1f ms, median %.1f ms\n", files, runs, ms.front(), ms[ms.size() / 2]);
  return 0;
}
