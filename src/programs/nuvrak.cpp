// nuvrak, the disk-space check: the first program of the launcher's chain.
// It writes sp.inf, "1" when the run may go on, "0" when the drive of the
// program directory has less than 3,000,000 bytes free or no mouse driver
// answers, and explains a stop in a message box.
#include <cctype>
#include <string>

#include "common/files.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "launch/starten.h"
#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/video/video.h"
#include "programs/zevanort_box.h"
#include "ui/boxen.h"
#include "ui/screen.h"

namespace {

constexpr int32_t kFreeNeeded = 3000000;
constexpr int32_t kSmallDisk = 2000000;

// A box of ZEVANORT.box with the one button 1.
void one_button_box(const char* number, const char* label) {
  boxen::boxmeldung(1, label, number, zevanort_box::kFile, rt::trunc16(2 * screen::max_x / 3.0),
                    static_cast<int16_t>(graph::text_width("   Ok   ")));
}

}  // namespace

int main() {
  if (!starten::started_by_launcher()) {
    starten::refuse_start();
    return 0;
  }
  rt::TextFile sp;
  if (int e = rt::text_rewrite(sp, files::kSpInf); e != 0)
    rt::run_error(e, std::string("Rewrite(") + files::kSpInf + ")");
  const std::string dir = dos::current_dir();
  const char drive = dir.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(dir[0])));

  video::set_title("ZEVANORT");
  screen::screen_start();
  if (dos::disk_free(0) >= kFreeNeeded && !screen::no_maus) {
    rt::text_writeln(sp, "1");
    rt::text_close(sp);
    return 0;  // the graphics mode stays on; the next program starts it anew
  }

  screen::maus_show();
  rt::text_writeln(sp, "0");
  // The answer reaches the disk before any box is drawn, so that a program
  // ended inside a box (a closed window, graphics that never started) still
  // leaves its "0".
  rt::text_close(sp);
  if (screen::no_maus) one_button_box(zevanort_box::kKeineMaus, "Ok");
  if (dos::disk_free(0) < kFreeNeeded) {
    bool floppy = drive == 'A' || drive == 'B';
    if (dos::disk_size(0) < kSmallDisk && floppy) one_button_box(zevanort_box::kDisketteVoll, "Ok");
    else one_button_box(zevanort_box::kPlatteVoll, "OK");
  }
  screen::maus_hide();
  graph::close_graph();
  return 0;
}
