// speicher, the save program: the last program of a run in which the user
// asked to save. It shows the format choice, lets the user name a file with
// the save dialog and copies the matching work file there, as often as the
// user likes, and warns on leaving when the drawing was not saved in the
// suite's own format.
#include <algorithm>
#include <functional>
#include <string>

#include "common/files.h"
#include "common/formats.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "exchange/vorlagedatei.h"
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
void meldung(const char* number, const std::function<void()>& draw_into = {}) {
  boxen::boxmeldung(3, "Ok", number, zevanort_box::kFile, i16(43 * tw(" ")), i16(tw("   ok   ")), draw_into);
}

// The underlay goes with the own format: the tracing program's vor.tmp
// becomes the side file beside the drawing (HAUS.ZEV, HAUS.VOR), its image
// named relative to the drawing's folder where it lies there or below, so
// that the drawing and its scan can move together. Without an underlay a
// side file of an earlier save goes, so that it lays no image under this
// drawing. A side file that cannot be written leaves the old one as it was
// and says so.
void vorlage_mitspeichern(const std::string& ziel) {
  const std::string vor = vorlagedatei::name_fuer(ziel);
  vorlagedatei::Inhalt in;
  if (vorlagedatei::lesen(files::kVorTmp, &in) != vorlagedatei::Ergebnis::gelesen) {
    uint8_t attr = 0;
    if (dos::get_attributes(vor, &attr) == 0 && !(attr & dos::kAttrDirectory)) (void)dos::erase(vor);
    return;
  }
  in.bild = vorlagedatei::relativ(in.bild, vorlagedatei::ordner(ziel));
  if (vorlagedatei::ersetzen(vor, in) == 0) return;
  meldung(zevanort_box::kVorlageNicht, [&] {
    const boxen::OpenBox& b = boxen::open_box;
    const int room = (b.x2 - b.x1) / tw("D") - 2;
    std::string t = static_cast<int>(vor.size()) > room ? "..." + vor.substr(vor.size() - (room - 3)) : vor;
    screen::maus_hide();
    graph::set_color(0);
    graph::out_text_xy(b.x1 + (b.x2 - b.x1 - tw(t)) / 2, b.y1 + 4 * screen::row_height, t);
    screen::maus_show();
  });
}

// The format choice's buttons: the six check boxes are the formats' numbers.
constexpr uint8_t kOk = 7, kBeenden = 8;

// What a format saved in this run shows beside its label.
const char* const kGespeichert = "gespeichert";

// The format choice's layout.
struct Wahl {
  int H, c;
  int box_x, label_x, mark_x;
  int panel_x1, panel_x2;
  int16_t box_y(int i) const { return i16(trn(max_y / 4.0) + (2 * i + 1) * H); }
};

Wahl wahl_layout() {
  Wahl w;
  w.H = screen::row_height;
  w.c = trn(max_x / 32.0);
  w.box_x = trn(max_x / 5.0) + w.c;
  w.label_x = trn(max_x / 5.0 + 2 * w.c + w.H);
  int widest = 0;
  for (int i = 1; i <= formats::kCount; ++i) widest = std::max(widest, tw(T(kFormats[i].choice)));
  // The saved marks stand in one column after the longest label; the
  // panel grows evenly on both sides when they would not fit it.
  w.mark_x = w.label_x + widest + 2 * tw(" ");
  w.panel_x2 = std::max(trn(4 * max_x / 5.0), w.mark_x + tw(kGespeichert) + w.c);
  w.panel_x1 = std::min(trn(max_x / 5.0), max_x - w.panel_x2);
  return w;
}

void wahl_knoepfe(const Wahl& w) {
  for (int i = 1; i <= formats::kCount; ++i)
    buttons::button(static_cast<uint8_t>(i), 1, 1, 1, 8, i16(w.box_x), w.box_y(i), i16(w.H), i16(w.H),
                    buttons::kIconCheck, "", 0);
}

void ok_knopf() {
  const int H = screen::row_height;
  buttons::button(kOk, 0, 0, 1, 8, i16(trn(max_x / 5.0 + trn(max_x / 32.0))), i16(trn(4 * max_y / 5.0 - H)),
                  i16(trn(max_x / 5.0)), i16(2 * H), 0, "OK", 1);
}

void beenden_knopf() {
  const int H = screen::row_height;
  buttons::button(kBeenden, 0, 0, 1, 8, i16(trn(3 * max_x / 5.0 - trn(max_x / 32.0))), i16(trn(4 * max_y / 5.0 - H)),
                  i16(trn(max_x / 5.0)), i16(2 * H), 0, "Beenden", 1);
}

// "Beenden", also Esc: the run's end, after the reminder when the own
// format was not saved.
void beenden() { buttons::button_chosen = kBeenden; }

// F1 (or H): the format choice's keys.
void wahl_hilfe() { boxen::boxhilfe(zevanort_box::kTastenFormat, zevanort_box::kFile); }

// The focus one step on (+1) or back (-1) within first..last.
void fokus_schritt(int step, uint8_t first, uint8_t last) {
  uint8_t& f = buttons::button_focus;
  buttons::button_redraw[f] = true;
  if (f < first || f > last) f = step > 0 ? first : last;
  else if (step > 0) f = f == last ? first : static_cast<uint8_t>(f + 1);
  else f = f == first ? last : static_cast<uint8_t>(f - 1);
  buttons::button_redraw[f] = true;
}

// The format choice's keys: Tab and Shift+Tab through all eight, the arrows
// up and down through the formats, left and right between "OK" and
// "Beenden", Space ticks the focused format, Enter is "OK" unless
// "Beenden" has the focus, Esc is "Beenden", F1 or H shows the keys.
void wahl_tasten() {
  using screen::key;
  uint8_t& f = buttons::button_focus;
  const bool on_format = f >= 1 && f <= formats::kCount;
  if (key == screen::kEsc) {
    key = screen::kNoKey;
    beenden();
  } else if (key == screen::kTab) {
    fokus_schritt(1, 1, kBeenden);
    key = screen::kNoKey;
  } else if (key == ' ') {
    key = on_format ? uint8_t{screen::kEnter} : screen::kNoKey;  // Enter on a check box ticks it
  } else if (key == screen::kEnter) {
    if (on_format) {  // "OK", with the format ticked
      buttons::button_redraw[f] = true;
      f = kOk;
    }
  } else if (screen::help_asked(false)) {
    wahl_hilfe();
  } else if (screen::shift_tab_asked()) {
    fokus_schritt(-1, 1, kBeenden);
  } else if (key == 0) {
    screen::take_scan_code();
    if (key == screen::kUp || key == screen::kDown) {
      if (!on_format) {
        buttons::button_redraw[f] = true;
        f = key == screen::kUp ? formats::kCount : 1;
        buttons::button_redraw[f] = true;
      } else {
        fokus_schritt(key == screen::kUp ? -1 : 1, 1, formats::kCount);
      }
    } else if (key == screen::kLeft || key == screen::kRight) {
      fokus_schritt(key == screen::kLeft ? -1 : 1, kOk, kBeenden);
    }
    key = screen::kNoKey;
  }
}

// The format choice; answers true for "Beenden" (or a close of the window,
// which closed tells). selected keeps the format; the formats saved in this
// run are marked.
bool formatwahl(int& selected, const bool saved[], bool& closed) {
  const Wahl w = wahl_layout();
  const int H = w.H;
  closed = false;
  buttons::buttons_reset();
  buttons::button_on[selected] = true;
  buttons::button_chosen = static_cast<uint8_t>(selected);
  buttons::button_focus = kOk;

  screen::maus_hide();
  graph::set_fill_style_solid(7);
  graph::bar(w.panel_x1, trn(max_y / 5.0), w.panel_x2, trn(4 * max_y / 5.0) + 2 * H);
  graph::set_color(0);
  graph::set_text_justify(graph::kCenterText, graph::kTopText);
  graph::out_text_xy(trn(max_x / 2.0), trn(max_y / 5.0) + 2 * H, T("Bitte wählen Sie ein Ausgabeformat"));
  graph::set_text_justify(graph::kLeftText, graph::kTopText);
  for (int i = 1; i <= formats::kCount; ++i) {
    const int y = trn(max_y / 5.0) + (2 * i + 3) * H;
    graph::out_text_xy(w.label_x, y, T(kFormats[i].choice));
    if (saved[i]) graph::out_text_xy(w.mark_x, y, kGespeichert);
  }
  screen::maus_show();

  void (*help_before)() = screen::help_show;
  screen::help_show = wahl_hilfe;
  bool drawn = false;
  do {
    // Closing the window is "Beenden".
    if (kbd::take_close()) {
      closed = true;
      beenden();
      break;
    }
    // The first pass draws the buttons; a key typed before stays waiting.
    if (drawn) screen::poll_key();
    drawn = true;
    wahl_tasten();
    if (buttons::button_chosen == kBeenden) break;
    wahl_knoepfe(w);
    selected = buttons::button_chosen;
    ok_knopf();
    beenden_knopf();
    screen::maus_read();
  } while (buttons::button_chosen != kOk && buttons::button_chosen != kBeenden);
  screen::help_show = help_before;
  const bool quit = buttons::button_chosen == kBeenden;
  // Under the dialog and the boxes that follow, no button keeps a pressed
  // look or a focus frame.
  buttons::button_focus = 0;
  buttons::button_on[kOk] = buttons::button_on[kBeenden] = false;
  buttons::button_redraw[kOk] = buttons::button_redraw[kBeenden] = true;
  buttons::button_chosen = 0;
  ok_knopf();
  beenden_knopf();
  buttons::button_chosen = quit ? kBeenden : kOk;
  return quit;
}

// The first format after `from` (in the order of the check boxes, round)
// that was not saved yet; `from` itself when every other one was.
int naechstes(int from, const bool saved[]) {
  for (int k = 1; k < formats::kCount; ++k) {
    const int i = (from - 1 + k) % formats::kCount + 1;
    if (!saved[i]) return i;
  }
  return from;
}

// One save: the dialog, then the copy of the format's work file. Answers
// true when the file was saved.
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

  const std::string ziel = dialog::pfad(directory, name);
  verknuepf::kopieren(f.work_file, ziel);
  const verknuepf::Ergebnis result = verknuepf::kopier_ergebnis;
  screen::maus_hide();
  fenster::restore_area(wait_box, 1);
  screen::maus_show();
  if (format == formats::kZev && result == verknuepf::Ergebnis::kopiert) vorlage_mitspeichern(ziel);

  if (result == verknuepf::Ergebnis::kein_platz) {
    meldung(zevanort_box::kKeinPlatz);
  } else if (result == verknuepf::Ergebnis::fehler) {
    // The open-failure report named a work file that the converter did
    // not leave; the box says in plain words that nothing was saved.
    meldung(verknuepf::quelle_fehlt                               ? zevanort_box::kArbeitsdatei
            : verknuepf::kopier_fehler == verknuepf::kNameTooLong ? zevanort_box::kZuLang
                                                                  : zevanort_box::kNichtGespeichert);
  }
  return result == verknuepf::Ergebnis::kopiert;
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
  bool saved[formats::kCount + 1] = {};
  bool quit = false, closed = false;
  do {
    quit = formatwahl(selected, saved, closed);
    if (!quit && speichern(selected, previous)) {
      // Marked as saved; the tick goes on to a format not saved yet.
      saved[selected] = true;
      selected = naechstes(selected, saved);
    }
    if (quit && !saved[formats::kZev]) {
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
