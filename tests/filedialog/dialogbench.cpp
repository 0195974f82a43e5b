// Times the file dialog over a folder: from the call until the dialog is
// back, with the lists written and the first page of each shown; the
// script of the headless screen answers each dialog with Esc at once. For
// bench/dialog.sh.
//   dialogbench FOLDER RUNS   (FOLDER a DOS path; the working folder is the
//   program directory and takes the list files)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "filedialog/dialog.h"
#include "filedialog/listing.h"
#include "ui/screen.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "dialogbench FOLDER RUNS\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[2]));
  screen::screen_start();
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    std::string name, directory;
    uint8_t ok = 0;
    auto t0 = std::chrono::steady_clock::now();
    dialog::dateidialog(dialog::pfad(argv[1], "*.HGL"), ".HGL", dialog::kOeffnen, name, directory, ok);
    auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%zu files, %d runs: best %.1f ms, median %.1f ms\n", listing::file_entries.size(), runs, ms.front(),
              ms[ms.size() / 2]);
  return 0;
}
