// speicher, the save program: the last program of a run in which the user
// asked to save. It shows the format choice, lets the user name a file with
// the save dialog and copies the matching work file there, as often as the
// user likes, and warns on leaving when the drawing was not saved in the
// suite's own format.
#include <string>

#include "common/files.h"
#include "common/formats.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "filedialog/dialog.h"
#include "filedialog/listing.h"
#include "filedialog/verknuepf.h"
#include "launch/starten.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/input/keyboard.h"
#include "platform/video/video.h"
#include "programs/speicher_vorgabe.h"
#include "programs/zevanort_box.h"
#include "ui/boxen.h"
#include "ui/buttons.h"
#include "ui/fenster.h"
#include "ui/screen.h"

namespace {

using screen::max_x;
using screen::max_y;

using formats::kFormats;

int trn(double v) { return rt::trunc16(v); }
int16_t i16(int v) { return static_cast<int16_t>(v); }
int tw(std::string_view t) { return graph::text_width(t); }

// A box of ZEVANORT.box with the one button "Ok".
void meldung(const char* number) {
  boxen::boxmeldung(3, "Ok", number, zevanort_box::kFile, i16(43 * tw(" ")), i16(tw("   ok   ")));
}

// The format choice; answers true for "Beenden" (or a close of the window,
// which closed tells). selected keeps the format.
bool formatwahl(int& selected, bool& closed) {
  const int H = screen::row_height, c = trn(max_x / 32.0);
  closed = false;
  buttons::buttons_reset();
  buttons::button_on[selected] = true;
  buttons::button_chosen = static_cast<uint8_t>(selected);
  buttons::button_focus = 7;

  screen::maus_hide();
  graph::set_fill_style_solid(7);
  graph::bar(trn(max_x / 5.0), trn(max_y / 5.0), trn(4 * max_x / 5.0), trn(4 * max_y / 5.0) + 2 * H);
  graph::set_color(0);
  graph::set_text_justify(graph::kCenterText, graph::kTopText);
  graph::out_text_xy(trn(max_x / 2.0), trn(max_y / 5.0) + 2 * H, T("Bitte wählen Sie ein Ausgabeformat"));
  graph::set_text_justify(graph::kLeftText, graph::kTopText);
  for (int i = 1; i <= formats::kCount; ++i)
    graph::out_text_xy(trn(max_x / 5.0 + 2 * c + H), trn(max_y / 5.0) + (2 * i + 3) * H, T(kFormats[i].choice));
  screen::maus_show();

  do {
    // Closing the window is "Beenden".
    if (kbd::take_close()) {
      closed = true;
      buttons::button_chosen = 8;
      break;
    }
    screen::poll_key();
    buttons::button_keys(1, 1, 1, 1, 8);
    for (int i = 1; i <= formats::kCount; ++i)
      buttons::button(static_cast<uint8_t>(i), 1, 1, 1, 8, i16(trn(max_x / 5.0) + c),
                      i16(trn(max_y / 4.0) + (2 * i + 1) * H), i16(H), i16(H), buttons::kIconCheck, "", 0);
    selected = buttons::button_chosen;
    buttons::button(7, 0, 0, 1, 8, i16(trn(max_x / 5.0 + c)), i16(trn(4 * max_y / 5.0 - H)), i16(trn(max_x / 5.0)),
                    i16(2 * H), 0, "OK", 1);
    buttons::button(8, 0, 0, 1, 8, i16(trn(3 * max_x / 5.0 - c)), i16(trn(4 * max_y / 5.0 - H)), i16(trn(max_x / 5.0)),
                    i16(2 * H), 0, "Beenden", 1);
    screen::maus_read();
  } while (buttons::button_chosen != 7 && buttons::button_chosen != 8);
  const bool quit = buttons::button_chosen == 8;
  screen::maus_hide();
  screen::maus_show();
  return quit;
}

// One save: the dialog, then the copy of the format's work file. Answers
// true when the own format was copied.
bool speichern(int format, const std::string& previous) {
  const formats::OutputFormat& f = kFormats[format];
  // verz.inf that cannot be read: the program directory for both.
  std::string start = dos::current_dir(), prog = start;
  if (listing::verzles(start, prog) == listing::kNameTooLong) meldung(zevanort_box::kVerzInf);

  std::string initial = speicher::vorgabe(previous, start, f.extension);
  if (initial.size() > dialog::kMaxPath) {
    meldung(zevanort_box::kZuLang);
    initial = dialog::pfad(start, std::string("*") + f.extension);
    if (initial.size() > dialog::kMaxPath) initial = std::string("*") + f.extension;
  }
  std::string name, directory;
  uint8_t ok = 0;
  dialog::dateidialog(initial, f.extension, dialog::kSpeichern, name, directory, ok);
  if (ok != 1) return false;

  const int H1 = trn(max_x / 4.0), V1 = trn(max_y / 3.0), H2 = trn(3 * max_x / 4.0), V2 = trn(max_y / 2.0);
  fenster::saved_area wait_box;
  screen::maus_hide();
  fenster::save_area(wait_box, 0, i16(H1), i16(V1), i16(H2), i16(V2));
  if (fenster::area_result == 0) fenster::box_lines[3] = "Bitte warten... ";
  fenster::box3d(i16(H1), i16(V1), i16(H2), i16(V2), 0, 10, 10);
  fenster::box_lines[3].clear();
  screen::maus_show();

  verknuepf::kopieren(f.work_file, dialog::pfad(directory, name));
  const verknuepf::Ergebnis result = verknuepf::kopier_ergebnis;
  screen::maus_hide();
  fenster::restore_area(wait_box, 1);
  screen::maus_show();

  if (result == verknuepf::Ergebnis::kein_platz) {
    meldung(zevanort_box::kKeinPlatz);
  } else if (result == verknuepf::Ergebnis::fehler) {
    // The open-failure report named a work file that the converter did
    // not leave; the box says in plain words that nothing was saved.
    meldung(verknuepf::quelle_fehlt                               ? zevanort_box::kArbeitsdatei
            : verknuepf::kopier_fehler == verknuepf::kNameTooLong ? zevanort_box::kZuLang
                                                                  : zevanort_box::kNichtGespeichert);
  }
  return format == formats::kZev && result == verknuepf::Ergebnis::kopiert;
}

}  // namespace

int main() {
  if (!starten::started_by_launcher()) {
    starten::refuse_start();
    return 0;
  }
  video::set_title("ZEVANORT - Speichern");
  screen::screen_start();
  // Read once graphics are on, so that a report of it reaches the window.
  std::string previous;
  rt::TextFile f;
  if (int e = rt::text_reset(f, files::kSpeichInf)) {
    rt::open_failure_report("Reset von speich.inf von Speicher meldet Fehler:", e);
  } else {
    previous = rt::text_readln(f);
    rt::text_close(f);
  }
  graph::set_fill_style_solid(1);
  graph::bar(0, 0, max_x, max_y);
  screen::maus_show();

  int selected = formats::kZev;
  bool own_saved = false;
  bool quit = false, closed = false;
  do {
    quit = formatwahl(selected, closed);
    if (!quit && speichern(selected, previous)) own_saved = true;
    if (quit && !own_saved) {
      boxen::button_label[3] = T("Zurück");
      boxen::button_label[4] = "Beenden";
      boxen::button_hotkey[3] = boxen::button_hotkey[4] = 1;
      boxen::boxoeffnen(3, 4, zevanort_box::kNichtEigenes, zevanort_box::kFile, i16(43 * tw(" ")));
      boxen::boxwarten(i16(tw(" speichern ")));
      boxen::boxschliessen();
      if (buttons::button_chosen == 3) quit = false;
    }
  } while (!quit);
  if (closed) kbd::end_by_close();
  screen::maus_hide();
  graph::close_graph();
  return 0;
}
