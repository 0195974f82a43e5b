// Runs the file dialog on the headless screen under scripted input, for the
// tests, and prints what it returned:
//   dialogdrive MODE INITIAL EXTENSION [gone]
// MODE 0 save, 1 open. With "gone" the program directory is a folder that
// is removed before the dialog opens. Prints ok, name, directory, the
// current directory afterwards, whether the screen under the dialog came
// back, and the numbers of the boxes shown (each box text of the test's
// datei.box reads "BOX n"). With DIALOGDRIVE_TIME set it tells on standard
// error, as "DIALOGDRIVE_RETURNED <seconds since 1970>", when the dialog
// returned (bench/dialogesc.py times Esc with it).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "filedialog/dialog.h"
#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "ui/screen.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "dialogdrive MODE INITIAL EXTENSION [gone]\n");
    return 2;
  }
  if (argc > 4 && std::string(argv[4]) == "gone") {
    char here[4096];
    if (dos::change_dir("GONE") != 0 || !::getcwd(here, sizeof here) || ::rmdir(here) != 0) return 2;
  }
  screen::screen_start();
  for (int y = 0; y <= screen::max_y; y += 2)
    for (int x = 0; x <= screen::max_x; x += 2) graph::put_pixel(x, y, (x / 2 + y / 2) % 16);
  const uint8_t* fb = graph::framebuffer();
  const size_t n = static_cast<size_t>(graph::screen_width()) * graph::screen_height();
  std::vector<uint8_t> before(fb, fb + n);
  screen::maus_show();
  graph::record(true);

  std::string name, directory;
  uint8_t ok = 9;
  dialog::dateidialog(argv[2], argv[3], static_cast<uint8_t>(std::atoi(argv[1])), name, directory, ok);
  if (const char* t = std::getenv("DIALOGDRIVE_TIME"); t && *t) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "DIALOGDRIVE_RETURNED %.6f\n", std::chrono::duration<double>(now).count());
    std::fflush(stderr);
  }

  std::vector<uint8_t> after(fb, fb + n);
  std::string boxes;
  for (const graph::Op& op : graph::recorded())
    if (op.name == "text" && op.text.rfind("BOX ", 0) == 0) boxes += " " + op.text.substr(4);
  std::printf("ok %d\nname %s\ndir %s\ncwd %s\nrestored %d\nboxes%s\n", ok, name.c_str(), directory.c_str(),
              dos::current_dir().c_str(), before == after ? 1 : 0, boxes.c_str());
  return 0;
}
