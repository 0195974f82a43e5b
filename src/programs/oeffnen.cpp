// oeffnen, the open program: after the disk-space check and before the
// tracing program. It shows the title screen, asks for a new drawing or a
// saved one, lets the user pick a saved drawing with the open dialog and
// writes the answer into oef.inf: the drawing's full name, or an empty line
// for a new drawing.
#include <string>

#include "common/files.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "filedialog/dialog.h"
#include "filedialog/listing.h"
#include "launch/starten.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/input/keyboard.h"
#include "platform/video/video.h"
#include "programs/title_screen.h"
#include "programs/zevanort_box.h"
#include "ui/boxen.h"
#include "ui/buttons.h"
#include "ui/screen.h"

namespace {

int16_t i16(int v) { return static_cast<int16_t>(v); }

// A box of ZEVANORT.box with the one button "Ok".
void meldung(const char* number) {
  boxen::boxmeldung(3, "Ok", number, zevanort_box::kFile, i16(43 * graph::text_width(" ")),
                    i16(graph::text_width("   ok   ")));
}

}  // namespace

int main() {
  if (!starten::started_by_launcher()) {
    starten::refuse_start();
    return 0;
  }
  video::set_title("ZEVANORT");
  screen::screen_start();
  title::title_screen(false);
  screen::maus_show();

  // F1 (or H) in the question: its keys. The file dialog shows its own.
  screen::help_show = [] { boxen::boxhilfe(zevanort_box::kTastenTitel, zevanort_box::kFile); };
  boxen::button_label[1] = "Neu";
  boxen::button_label[2] = T("Öffnen");
  boxen::button_hotkey[1] = boxen::button_hotkey[2] = 1;
  boxen::boxoeffnen(1, 2, zevanort_box::kNeuOderOeffnen, zevanort_box::kFile, rt::trunc16(screen::max_x / 2.0));
  // Closing the window on the title screen ends the run: no drawing is
  // begun, and the launcher starts no tracing program.
  boxen::close_button = boxen::kCloseAsEsc;
  boxen::boxwarten(i16(graph::text_width(T(" Öffnen "))));
  boxen::boxschliessen();
  if (boxen::box_closed) kbd::end_by_close();

  uint8_t ok = 0;
  std::string name, directory;
  if (buttons::button_chosen == 2 && !boxen::box_closed) {
    // verz.inf that cannot be read: the program directory for both.
    std::string start = dos::current_dir(), prog = start;
    if (listing::verzles(start, prog) == listing::kNameTooLong) meldung(zevanort_box::kVerzInf);
    std::string initial = dialog::pfad(start, "*.zev");
    if (initial.size() > dialog::kMaxPath) {
      meldung(zevanort_box::kZuLang);
      initial = "*.zev";
    }
    video::set_title(T("ZEVANORT - Öffnen"));
    dialog::dateidialog(initial, ".zev", dialog::kOeffnen, name, directory, ok);
  }

  // The dialog is back in the program directory (or has ended the program).
  rt::TextFile oef;
  if (int e = rt::text_rewrite(oef, files::kOefInf)) rt::run_error(e, std::string("Rewrite(") + files::kOefInf + ")");
  rt::text_writeln(oef, ok == 1 ? dialog::pfad(directory, name) : "");
  rt::text_close(oef);

  screen::maus_hide();
  graph::close_graph();
  return 0;
}
