// setup, run by hand from the folder that holds the suite's files: asks
// whether to install or only to configure, for an installation the target
// directory, then the input device (a digitizer with its step counts and
// size, or the mouse), and writes table.inf into the current directory; an
// installation also gets the batch file i.bat that creates the target and
// copies the suite into it. It makes no start check.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/files.h"
#include "common/numtext.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/replace.h"
#include "platform/graph/graph.h"
#include "platform/input/clock.h"
#include "platform/video/video.h"
#include "programs/title_screen.h"
#include "programs/zevanort_box.h"
#include "ui/boxen.h"
#include "ui/buttons.h"
#include "ui/charclass.h"
#include "ui/drives.h"
#include "ui/fenster.h"
#include "ui/screen.h"

namespace setup {

// The four values as they go to table.inf lines 1 to 4 ([0] unused), their
// converted values and the answers of the dialogs.
struct State {
  std::string value_text[5];
  int32_t steps_x = 0, steps_y = 0;
  double width = 0, height = 0;
  bool presets = false;
  bool mouse = false;
  bool install = false;
  bool cancelled = false;
  std::string target;
};
State state;

// The entry panels' saved screen area, kept in memory.
fenster::saved_area panel_area;

namespace {

constexpr size_t kValueChars = 12;
constexpr int32_t kMinSteps = 3, kMaxSteps = 30000;
constexpr double kMinSize = 2.0, kMaxSize = 810.0;
constexpr size_t kMaxTarget = 11;
constexpr int32_t kInstallRoom = 4000000;
constexpr const char* kPresetTarget = "C:\\ZEVANORT";

int16_t trn(double v) { return rt::trunc16(v); }

// A message box of ZEVANORT.box: buttons 1 to n with their labels, the width
// in blanks of the current font and the button width of a sample label.
// Answers the chosen button, 0 after Esc.
int message_box(const char* number, std::initializer_list<const char*> labels, int width_blanks, const char* sample,
                void (*draw_into)() = nullptr) {
  uint8_t n = 0;
  for (const char* l : labels) {
    ++n;
    boxen::button_label[n] = l;
    boxen::button_hotkey[n] = 1;
  }
  boxen::boxoeffnen(1, n, number, zevanort_box::kFile, static_cast<int16_t>(width_blanks * graph::text_width(" ")));
  // Closing the window chooses "Abbrechen" where the box has it.
  if (n > 1 && std::string_view(boxen::button_label[n]) == "Abbrechen") boxen::close_button = n;
  if (draw_into) draw_into();
  boxen::boxwarten(static_cast<int16_t>(graph::text_width(sample)));
  boxen::boxschliessen();
  return buttons::button_chosen;
}

// The four values drawn into the open confirmation box.
void draw_values() {
  const double X = screen::max_x, Y = screen::max_y, H = screen::row_height;
  const State& s = state;
  const std::string lines[4] = {
      "Schritte (X): " + s.value_text[1],
      "Schritte (Y): " + s.value_text[2],
      "Breite (X)  : " + s.value_text[3] + " mm",
      T("Höhe   (Y)  : ") + s.value_text[4] + " mm",
  };
  const int16_t x = trn(X / 2 - 15 * graph::text_width("H"));
  const double ys[4] = {Y / 2 - 2 * H, Y / 2 - H, Y / 2, Y / 2 + H};
  screen::maus_hide();
  graph::set_color(0);
  for (int i = 0; i < 4; ++i) graph::out_text_xy(x, trn(ys[i]), lines[i]);
  screen::maus_show();
}

// A file written anew in one step (the replacement writer): into a
// temporary file of the current folder first, then put in the place of the
// old one, so that a failed write leaves the old file as it was. Failures
// stop the program with the run time's report, a failed write as one of the
// file meant.
void write_replacing(const char* name, const std::string* lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += lines[i] + "\r\n";
  dos::Replacement r;
  if (int e = dos::replace_begin(name, &r); e != 0) rt::run_error(e, std::string("Rewrite(") + name + ")");
  uint32_t written = 0;
  int e = dos::write(r.handle, text.data(), static_cast<uint32_t>(text.size()), &written);
  if (e != 0 || written != text.size()) rt::run_error(rt::kWriteError, name);
  if (int e = dos::replace_commit(r); e != 0) rt::run_error(e, std::string("Rename(") + name + ")");
}

// Drive number of 36h (1 = A) for a letter in either case; 0 (which would
// be the current drive) is never given: anything else than a letter is a
// drive that does not exist.
int32_t free_space_of(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (letter < 'A' || letter > 'Z') return -1;
  return dos::disk_free(static_cast<uint8_t>(letter - 'A' + 1));
}

}  // namespace

// table.inf of the current folder as presets: lines 1 to 4, each cut to 12
// characters; presets only when all four convert.
void read_presets() {
  State& s = state;
  s.presets = false;
  rt::TextFile f;
  if (rt::text_reset(f, files::kTableInf) != 0) return;
  for (int k = 1; k <= 4; ++k) s.value_text[k] = rt::text_readln(f, kValueChars);
  rt::text_close(f);
  bool ok = rt::val_long(s.value_text[1], &s.steps_x);
  ok = rt::val_long(s.value_text[2], &s.steps_y) && ok;
  ok = rt::val_real(s.value_text[3], &s.width) && ok;
  ok = rt::val_real(s.value_text[4], &s.height) && ok;
  s.presets = ok;
}

// Asks value k (1 steps X, 2 steps Y, 3 width, 4 height) until it is valid.
void ask_tablet_value(int k) {
  static const char* const kQuestion[5][2] = {
      {"", ""},
      {"Wieviel Schritte in X - Richtung", "besitzt Ihr Digitizer ?"},
      {"Wieviel Schritte in Y - Richtung", "besitzt Ihr Digitizer ?"},
      {"Breite (X - Richtung) Ihres", "Digitizers in Millimeter:"},
      {"Höhe (Y - Richtung) Ihres", "Digitizers in Millimeter:"},
  };
  State& s = state;
  const double X = screen::max_x, Y = screen::max_y, H = screen::row_height;
  const int16_t x1 = trn(X / 4), y1 = trn(Y / 3), x2 = trn(3 * screen::max_x / 4.0), y2 = trn(Y / 2 + 2 * H);
  for (;;) {
    screen::maus_hide();
    fenster::save_area(panel_area, 0, x1, y1, x2, y2);
    if (fenster::area_result == 0) {
      fenster::box_lines[1] = T(kQuestion[k][0]);
      fenster::box_lines[2] = T(kQuestion[k][1]);
      fenster::box3d(x1, y1, x2, y2, 0, 10, 10);
    }
    screen::hot_clear();
    std::string entry;
    // A preset shows selected: typing replaces it, the cursor keys edit it.
    screen::edit_line(s.presets ? s.value_text[k] : "", trn(X / 4 + X / 10), trn(Y / 2), 7, 7, 0, 0, entry, true);
    fenster::box_lines[1].clear();
    fenster::box_lines[2].clear();
    if (k >= 3) {
      for (char& c : entry)
        if (c == ',') c = '.';
    }
    s.value_text[k] = entry.substr(0, kValueChars);
    bool valid;
    if (k <= 2) {
      int32_t& v = k == 1 ? s.steps_x : s.steps_y;
      valid = rt::val_long(s.value_text[k], &v) && v >= kMinSteps && v <= kMaxSteps;
    } else {
      double& v = k == 3 ? s.width : s.height;
      valid = rt::val_real(s.value_text[k], &v) && v >= kMinSize && v <= kMaxSize;
    }
    if (!valid) {
      screen::maus_show();
      if (k <= 2) message_box(zevanort_box::kSchritte, {"Ok"}, 50, "   Ok   ");
      else message_box(zevanort_box::kGroesse, {"Ok"}, 50, "   Ok   ");
      screen::maus_hide();
    }
    fenster::restore_area(panel_area, 1);
    screen::maus_show();
    if (valid) return;
  }
}

// The check of a target: drive letter, ":\", then up to 8 characters that
// may stand in a file name, none a "." or a "%" (a batch file would read
// "%" as the start of a variable and act on another directory).
bool target_acceptable(std::string_view t) {
  if (t.size() > kMaxTarget) return false;
  if (t.size() < 3 || t[1] != ':' || t[2] != '\\') return false;
  char letter = t[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (letter < 'A' || letter > 'Z') return false;
  drives::drive_table();
  if (drives::drive_letters[letter - 'A'] == drives::kNoDrive) return false;
  for (size_t i = 3; i < t.size(); ++i) {
    if (t[i] == '.' || t[i] == '%') return false;
    charclass::char_class(t.substr(i, 1));
    if (!charclass::char_valid) return false;
  }
  return true;
}

// Asks for the target until one is acceptable and its drive has room;
// answers true when the user cancelled in box 22.
bool ask_install_directory(std::string* target) {
  const double X = screen::max_x, Y = screen::max_y, H = screen::row_height;
  const int16_t x1 = trn(X / 6), y1 = trn(Y / 3), x2 = trn(5 * screen::max_x / 6.0), y2 = trn(Y / 2 + 2 * H);
  for (;;) {
    screen::maus_hide();
    fenster::save_area(panel_area, 0, x1, y1, x2, y2);
    if (fenster::area_result == 0) {
      fenster::box_lines[1] = "Bitte geben Sie Laufwerk und Pfad an,";
      fenster::box_lines[2] = "auf dem ZEVANORT installiert werden soll";
      fenster::box3d(x1, y1, x2, y2, 0, 10, 10);
    }
    screen::hot_clear();
    screen::edit_line(kPresetTarget, trn(X / 5 + X / 20), trn(Y / 2), 40, 7, 0, 0, *target, true);
    fenster::box_lines[1].clear();
    fenster::box_lines[2].clear();
    bool acceptable = target_acceptable(*target);
    if (!acceptable) {
      screen::maus_show();
      message_box(zevanort_box::kZiel, {"Ok"}, 50, "   Ok   ");
      screen::maus_hide();
    }
    fenster::restore_area(panel_area, 1);
    screen::maus_show();
    // An empty target has no drive letter: it counts as a drive that does
    // not exist.
    const int32_t room = target->empty() ? -1 : free_space_of((*target)[0]);
    if (room < kInstallRoom) {
      if (message_box(zevanort_box::kZielOhnePlatz, {"Ok", "Abbrechen"}, 60, " Abbrechen ") == 2) return true;
      acceptable = false;
    }
    if (acceptable) return false;
  }
}

// The 58 lines of i.bat for target T: create T, copy the suite's files into
// it, make it current.
void install_batch(const std::string& t, std::string* lines, size_t* count) {
  static const char* const kFiles[] = {
      "ZEVANORT.txt", "adips1.rzb",   "datei.rzb",    "fenster.rzb",  "kopieren.rzb", "scr_balk.rzb", "status.rzb",
      "tamor.exe",    "verknupf.rzb", "adidxf.rzb",   "aditiff.rzb",  "zev_grap.rzb", "graph.rzb",    "laufwerk.rzb",
      "oeffnen.exe",  "table.inf",    "brelvo.exe",   "nuvrak.exe",   "boxen.rzb",    "ZEVANORT.box", "herc.bgi",
      "machchar.rzb", "pc3270.bgi",   "speicher.exe", "tablet.exe",   "pivel.exe",    "ZEVANORT.exe", "ibm8514.bgi",
      "memman.rzb",   "pradi.rzb",    "txtlesen.rzb", "kelin.exe",    "trip.chr",     "adipcx.rzb",   "datei.box",
      "egavga.bgi",   "knoepfe.rzb",  "menu.rzb",     "prgraph.rzb",  "starten.rzb",  "ud_graph.rzb", "sordan.exe",
      "setup.exe",    "logo.rzb",     "i.bat",        "handbuch.txt",
  };
  size_t n = 0;
  lines[n++] = "echo off";
  lines[n++] = "echo Ich erstelle Unterverzeichnis";
  lines[n++] = "md " + t;
  lines[n++] = "echo Ich kopiere jetzt alle notwendigen Dateien in das Zielverzeichnis";
  lines[n++] = "echo on";
  for (const char* f : kFiles) lines[n++] = std::string("copy ") + f + " " + t;
  lines[n++] = t.substr(0, 2);
  lines[n++] = "cd \\";
  lines[n++] = "cd " + (t.size() > 3 ? t.substr(3) : std::string());
  lines[n++] = "echo off";
  lines[n++] = "echo Installation beendet";
  lines[n++] = T("echo Bitte laden Sie zuerst Ihren Treiber für Ihre/n Digitizer/Maus");
  lines[n++] = "echo und starten Sie dann das Programm ZEVANORT";
  *count = n;
}

// Writes i.bat and shows box 16; answers true for "Abbrechen" there.
bool write_install_batch(const std::string& target) {
  std::string lines[58];
  size_t n = 0;
  install_batch(target, lines, &n);
  write_replacing("i.bat", lines, n);
  return message_box(zevanort_box::kBatchFertig, {"Ok", "Abbrechen"}, 50, " Abbrechen ") == 2;
}

void write_table_inf() {
  const State& s = state;
  const std::string lines[5] = {s.value_text[1], s.value_text[2], s.value_text[3], s.value_text[4],
                                s.mouse ? "1" : "0"};
  write_replacing(files::kTableInf, lines, 5);
}

void closing_text() {
  con::write_line("Zur Bedienung des Programms lesen sie HANDBUCH.TXT.");
  con::write_line("");
  con::write_line("Um alle Dateien auf das Zielverzeichnis zu kopieren,");
  con::write_line("geben sie jetzt den Buchstaben i und [Enter] ein");
  con::write_line("bzw. starten Sie die Stapelverarbeitungsdatei I.BAT");
}

// F1 in every question and entry field (H outside the fields): the keys.
void hilfe() { boxen::boxhilfe(zevanort_box::kTastenSetup, zevanort_box::kFile); }

// The welcome box: install, configure only, or cancel.
void ask_what() {
  State& s = state;
  switch (
      message_box(zevanort_box::kWillkommen, {"Installieren", "Konfigurieren", "Abbrechen"}, 60, " konfigurieren ")) {
    case 3:
      s.cancelled = true;
      break;
    case 1:
      s.install = true;
      break;
    default:
      s.install = false;
      break;
  }
}

// Digitizer or mouse; the mouse's values follow from the screen.
void ask_device() {
  State& s = state;
  switch (message_box(zevanort_box::kGeraet, {"Digitizer", "Maus", "Abbrechen"}, 50, " Digitizer ")) {
    case 3:
      s.cancelled = true;
      break;
    case 2:
      s.mouse = true;
      s.value_text[1] = rt::int_str(screen::max_x + 1);
      s.value_text[2] = rt::int_str(screen::max_y - 2 * screen::row_height + 1);
      s.value_text[3] = "240";
      s.value_text[4] = "160";
      break;
    default:
      s.mouse = false;
      break;
  }
}

// The digitizer's four values, asked until the user takes them.
void ask_tablet_values() {
  State& s = state;
  if (message_box(zevanort_box::kDigitizer, {"Weiter", "Abbrechen"}, 64, " Abbrechen ") == 2) s.cancelled = true;
  while (!s.cancelled) {
    for (int k = 1; k <= 4; ++k) ask_tablet_value(k);
    int answer = message_box(zevanort_box::kWerte, {"Ja", "Nein", "Abbrechen"}, 45, " Abbrechen ", draw_values);
    if (answer == 3) s.cancelled = true;
    else if (answer == 1) break;
  }
}

int setup_main() {
  State& s = state;
  read_presets();
  video::set_title("ZEVANORT - Einrichten");
  screen::screen_start();
  title::title_screen(true);
  clk::delay_ms(2000);
  screen::maus_show();
  screen::help_show = hilfe;

  ask_what();
  if (!s.cancelled && s.install && ask_install_directory(&s.target)) s.cancelled = true;
  if (!s.cancelled) ask_device();
  if (!s.cancelled && !s.mouse) ask_tablet_values();
  if (!s.cancelled) {
    write_table_inf();
    if (s.install) s.cancelled = write_install_batch(s.target);
    else message_box(zevanort_box::kGespeichert, {"Ok"}, 40, "   Ok   ");
  }
  if (s.cancelled) message_box(zevanort_box::kAbgebrochen, {"Ok"}, 45, " Abbrechen ");

  screen::maus_hide();
  graph::close_graph();
  if (s.install && !s.cancelled) closing_text();
  return 0;
}

}  // namespace setup

int main() { return setup::setup_main(); }
