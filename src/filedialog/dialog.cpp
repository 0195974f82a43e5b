#include "filedialog/dialog.h"

#include "common/runtime.h"
#include "filedialog/datei_box.h"
#include "filedialog/listing.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/graph/graph.h"
#include "platform/input/keyboard.h"
#include "ui/boxen.h"
#include "ui/buttons.h"
#include "ui/charclass.h"
#include "ui/fenster.h"
#include "ui/listbox.h"
#include "ui/screen.h"

namespace dialog {

namespace {

using screen::key;

constexpr size_t kZeichen = 37;  // the directory panel, in characters

// Where the dialog's input goes. The hot rectangles of the name field carry
// the numbers of the elements they cover, so a click there ends the entry
// with screen::kExitHot plus the element's number.
enum Focus : int { kFeld = 1, kDateien, kVerzeichnisse, kOk, kAbbrechen };
constexpr uint8_t kKlickDateien = screen::kExitHot + kDateien;
constexpr uint8_t kKlickVerzeichnisse = screen::kExitHot + kVerzeichnisse;
constexpr uint8_t kKlickOk = screen::kExitHot + kOk;
constexpr uint8_t kKlickAbbrechen = screen::kExitHot + kAbbrechen;

// The dialog's buttons, the overwrite question's buttons and the two lists.
constexpr uint8_t kKnopfOk = 1, kKnopfAbbrechen = 2;
constexpr uint8_t kJa = 3, kNein = 4, kFrageAbbrechen = 5;
constexpr uint8_t kListeDateien = 1, kListeVerzeichnisse = 2;

// The dialog's state while it runs.
struct State {
  std::string progdir;  // current when the dialog opened
  std::string boxfile;  // datei.box in the program directory
  std::string ext;
  uint8_t mode = 0;
  int focus = kFeld, drawn_focus = 0;
  bool refresh = true, accept = false;
  // The name field shows its text selected (a preset that the first key
  // replaces) when it gets the focus from elsewhere or holds a name that
  // the dialog put there; getippt is the name as the field left it.
  bool feld_neu = true;
  std::string getippt;
  void (*help_before)() = nullptr;  // the program's help, back on return
  bool list_error_shown = false;    // a list file failure was reported
  fenster::saved_area area;
  // Layout.
  int H = 0, m = 0, cw = 0, W = 0, D = 0, x0 = 0, y0 = 0;
  int field_x = 0, field_w = 0;  // inside of the name field frame
  int edit_x = 0, edit_y = 0, dir_x = 0, button_x = 0;
  int list1_x = 0, list2_x = 0, list_y = 0;
};
State s;

int tw(std::string_view t) { return graph::text_width(t); }
int16_t i16(int v) { return static_cast<int16_t>(v); }

bool strictly_inside(int px, int py, int x, int w, int y, int h) {
  return x < px && px < x + w && y < py && py < y + h;
}

// A drive's root given as "C:" is the folder "C:\".
std::string als_ordner(std::string_view directory) {
  std::string d(directory);
  if (d.size() == 2 && d[1] == ':') d += '\\';
  return d;
}

// What a box leaves behind: its buttons took over the button state and its
// text the page the lists held.
void nach_box() {
  buttons::button_chosen = 0;
  key = screen::kNoKey;
  s.drawn_focus = 0;
  listbox::list_drawn = listbox::kNoneDrawn;
}

// A box of datei.box with the one button "Ok".
void meldung(const char* number) {
  boxen::boxmeldung(3, "Ok", number, s.boxfile, i16(40 * tw(" ")), i16(tw("  Ok  ")));
  nach_box();
}

// Back to the directory shown after a change that failed; when that is gone
// too, to the program directory; when even that fails, the program stops.
void zurueck(std::string_view directory) {
  if (!directory.empty() && wechseln(als_ordner(directory)) == 0) return;
  if (int e = wechseln(s.progdir)) rt::run_error(e, "ChDir(" + s.progdir + ")");
}

// The focus shows in one place only: the frame around the label of the
// list that has it (and that list's red cursor), or the frame of the
// button that has it; the other list's cursor is dark grey.
void draw_focus() {
  screen::maus_hide();
  buttons::button_focus = s.focus == kOk ? kKnopfOk : s.focus == kAbbrechen ? kKnopfAbbrechen : 0;
  buttons::button_redraw[kKnopfOk] = buttons::button_redraw[kKnopfAbbrechen] = true;
  const int y1 = s.y0 + 6 * s.H, y2 = s.y0 + 7 * s.H - 4;
  graph::set_color(s.focus == kDateien ? 4 : 7);
  graph::rectangle(s.list1_x - 2, y1, s.list1_x + tw("Dateien:"), y2);
  graph::set_color(s.focus == kVerzeichnisse ? 4 : 7);
  graph::rectangle(s.list2_x - 2, y1, s.list2_x + tw("Verzeichnisse:"), y2);
  listbox::list_focused = s.focus == kDateien ? kListeDateien : s.focus == kVerzeichnisse ? kListeVerzeichnisse : 0;
  const uint8_t current = listbox::list_current;
  for (uint8_t L = kListeDateien; L <= kListeVerzeichnisse; ++L) {
    if (listbox::list_rows[L] == 0) continue;  // not open yet
    listbox::list_current = L;
    listbox::list_cursor();
  }
  listbox::list_current = current;
  screen::maus_show();
  s.drawn_focus = s.focus;
}

// The focus to an element; the name field shows its text selected when
// it gets the focus from elsewhere.
void fokus(int f) {
  if (f == kFeld && s.focus != kFeld) s.feld_neu = true;
  s.focus = f;
  if (f == kDateien) listbox::list_current = kListeDateien;
  if (f == kVerzeichnisse) listbox::list_current = kListeVerzeichnisse;
}

// The name in the field while the field is not edited (edit_line draws it
// while it is).
void feld_zeigen(const std::string& name) {
  screen::maus_hide();
  const std::string shown = name.substr(0, 33);
  screen::text_panel(0, i16(s.edit_x), i16(s.edit_y), 0, i16(graph::text_height(shown)), 33, 0, 7, shown);
  screen::maus_show();
}

void fill_list_area(int x) {
  graph::set_fill_style_solid(7);
  graph::bar(x - 2, s.list_y - 2, x + s.cw + 2, s.y0 + 16 * s.H + 2);
}

// The pattern of the file list for a name: a name without wildcards lists
// every file of its extension (the name stays in the field), a pattern
// lists what it matches.
std::string listenmuster(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (name.find_first_of("*?") != std::string::npos || dot == std::string::npos || dot == 0) return name;
  return "*" + name.substr(dot);
}

// With the focus in the name field, the longest beginning of the name
// that names a directory becomes the current one. True when the name asks
// for a directory that does not exist: the name stays for correction and
// nothing is chosen elsewhere.
bool zum_namen_wechseln(const std::string& name) {
  if (s.focus != kFeld) return false;
  std::string t = name + "\\";
  bool changed = false;
  while (!t.empty() && !changed) {
    if (wechseln(t) == 0) changed = true;
    else t.pop_back();
  }
  if (changed) {
    s.accept = false;
    return false;
  }
  if (name.find_first_of("\\:") == std::string::npos) return false;
  s.accept = false;
  return true;
}

// One of the dialog's lists, its entries just written, opened anew.
void liste_oeffnen(uint8_t L, int x) {
  fill_list_area(x);
  listbox::list_current = L;
  listbox::list_open(1);
  listbox::list_poll();
}

// A list file that could not be written shows as an empty list; the box
// says why, once until a list is written again.
void listenfehler_melden(int e) {
  if (e == 0) {
    s.list_error_shown = false;
  } else if (!s.list_error_shown) {
    s.list_error_shown = true;
    meldung(e == listing::kNameTooLong ? datei_box::kZuLang : datei_box::kListe);
  }
}

// Lists the directory that the name leads to (or the one chosen) anew. A
// key read in this pass waits for the dialog's own steps (opening a list
// clears the key).
void auffrischen(std::string& name, std::string& directory) {
  const uint8_t pending = key;
  key = screen::kNoKey;
  screen::maus_hide();
  const bool pfad_fehlt = zum_namen_wechseln(name);
  std::string cur = dos::current_dir();
  const bool zu_lang = cur.size() > kMaxPath;
  if (zu_lang) {
    zurueck(directory);
    cur = dos::current_dir();
  }
  directory = cur;
  if (directory.size() > 2 && directory.back() == '\\') directory.pop_back();
  screen::text_panel(0, i16(s.dir_x), i16(s.y0 + 4 * s.H), 0, i16(s.H), kZeichen, 0, 7, verzeichnis_text(directory));

  const int e_dirs = listing::verzliste();
  liste_oeffnen(kListeVerzeichnisse, s.list2_x);

  // The name without its directory part, in capitals as DOS lists it.
  std::string pattern = listing::file_pattern(name, directory);
  if (!pfad_fehlt) name = pattern;
  pattern = listenmuster(pattern);
  const int e_files = listing::dateiliste(pattern, directory);
  s.refresh = false;
  liste_oeffnen(kListeDateien, s.list1_x);
  screen::maus_show();
  if (s.focus == kVerzeichnisse) listbox::list_current = kListeVerzeichnisse;
  if (s.focus != kFeld) feld_zeigen(name);
  s.drawn_focus = 0;  // the lists' cursors are drawn anew: the focus too
  key = pending;

  if (zu_lang) meldung(datei_box::kZuLang);
  if (pfad_fehlt) meldung(datei_box::kPfadFehlt);
  listenfehler_melden(e_dirs != 0 ? e_dirs : e_files);
}

// Whether the name names a plain file of the current directory, compared
// as DOS compares names; leaves its name as DOS lists it. The file list
// shows all files of the extension and may not hold every one of them
// (2000 at most): the directory itself is asked.
bool vorhanden(std::string& name) {
  const std::string n = dos::names::upcase(name);
  for (const std::string& entry : listing::file_entries) {
    if (dos::names::upcase(entry) == n) {
      name = entry;
      return true;
    }
  }
  if (name.find_first_of("*?") != std::string::npos) return false;
  dos::FindData fd;
  const uint8_t not_plain = dos::kAttrDirectory | dos::kAttrHidden | dos::kAttrSystem | dos::kAttrVolume;
  for (int e = dos::find_first(name, 0, &fd); e == 0; e = dos::find_next(&fd)) {
    if ((fd.attr & not_plain) == 0 && dos::names::upcase(fd.name) == n) {
      name = fd.name;
      return true;
    }
  }
  return false;
}

// The accept request: tests the name. Answers true when the dialog ends.
bool pruefen(std::string& name, const std::string& directory, uint8_t& ok) {
  const bool exists = vorhanden(name);
  if (pfad(directory, name).size() > kMaxPath) {
    meldung(datei_box::kZuLang);
    return false;
  }
  if (exists && s.mode != kSpeichern) {
    ok = 1;
    return true;
  }
  if (!exists && s.mode == kSpeichern) {
    if (name_gueltig(name)) {
      buttons::button_chosen = 0;
      ok = 1;
      return true;
    }
    meldung(datei_box::kName);
    return false;
  }
  if (!exists) {
    meldung(datei_box::kFehlt);
    return false;
  }
  // The file exists: overwrite it? The focus starts on "Nein".
  boxen::button_label[3] = "Ja";
  boxen::button_label[4] = "Nein";
  boxen::button_label[5] = "Abbrechen";
  boxen::button_hotkey[3] = boxen::button_hotkey[4] = boxen::button_hotkey[5] = 1;
  boxen::boxoeffnen(3, 5, datei_box::kUeberschreiben, s.boxfile, i16(40 * tw(" ")));
  buttons::button_focus = kNein;
  boxen::boxwarten(i16(tw(" Abbrechen ")));
  boxen::boxschliessen();
  const uint8_t answer = buttons::button_chosen;
  nach_box();
  if (answer == kJa) {
    ok = 1;
    return true;
  }
  if (answer == kFrageAbbrechen) {
    ok = 0;
    name.clear();
    return true;
  }
  return false;  // "Nein" or Esc
}

// "Abbrechen", Esc from every focus: the dialog ends with nothing chosen.
void abbrechen() { buttons::button_chosen = kKnopfAbbrechen; }

// F1 (or H outside the name field): the dialog's keys.
void hilfe() { boxen::boxhilfe(datei_box::kTasten, s.boxfile); }

// A press in a list that ended the name field's entry: the list takes it as
// its own click.
void klick_in_liste(int f) {
  fokus(f);
  draw_focus();
  screen::maus_buttons = 1;  // the press the entry field saw
  listbox::list_poll();
}

// The name field: edits the name until it is one the dialog can go on with.
void namensfeld(std::string& name, std::string& directory, uint8_t& ok) {
  const std::string before = name;
  bool selected = s.feld_neu || name != s.getippt;
  s.feld_neu = false;
  for (;;) {
    screen::edit_line(name, i16(s.edit_x), i16(s.edit_y), 33, 7, 0, 0, name, selected);
    selected = false;
    const uint8_t e = screen::exit_code;
    if (e == screen::kEsc || e == kKlickAbbrechen) break;  // cancels, also an empty name
    if (name.empty()) continue;
    if (name.find('.') == std::string::npos) name += s.ext;
    if (name == ".") name = "*" + s.ext;
    if (name.size() <= 9 && name.back() == '.' && name != "..") {
      name += s.ext.substr(1, 3);
      continue;
    }
    break;
  }
  switch (screen::exit_code) {
    case screen::kEnter:
    case kKlickOk:
      s.accept = true;
      ok = 1;
      break;
    case screen::kEsc:
    case kKlickAbbrechen:
      abbrechen();
      break;
    default:
      break;
  }
  const uint8_t e = screen::exit_code;
  screen::exit_code = 0;
  const bool edited = name != before;
  s.getippt = name;
  const bool leaves = e == screen::kTab || e == kKlickDateien || e == kKlickVerzeichnisse;
  if (edited && buttons::button_chosen != kKnopfAbbrechen) {
    // What was typed is listed before the focus leaves the field, while
    // the name may still lead into another directory.
    if (leaves) {
      auffrischen(name, directory);
      feld_zeigen(name);  // the field shows what the listing left of the name
    } else {
      s.refresh = true;
    }
  }
  if (e == screen::kTab) {
    fokus(kDateien);
  } else if (e == kKlickDateien || e == kKlickVerzeichnisse) {
    const int f = e == kKlickDateien ? kDateien : kVerzeichnisse;
    // A click into lists that the typed name just changed selects
    // nothing; the next one does.
    if (edited) fokus(f);
    else klick_in_liste(f);
  }
}

// An entry chosen in the directories list: a drive or a directory.
void verzeichnis_gewaehlt(const std::string& entry, const std::string& directory) {
  if (entry.size() >= 3 && entry[2] == ':') {
    if (wechseln(entry.substr(1, 2) + "\\") != 0) {
      meldung(datei_box::kLaufwerk);
      zurueck(directory);
    }
  } else if (wechseln(pfad(als_ordner(directory), entry)) != 0) {
    meldung(datei_box::kVerzeichnis);
    zurueck(directory);
  }
  s.refresh = true;
}

void layout() {
  const int t = tw("H");
  s.H = screen::row_height;
  s.m = 2 * t;
  s.cw = 16 * t;
  s.W = 3 * s.cw + 4 * s.m;
  s.D = 17 * s.H;
  s.x0 = rt::trunc16((screen::max_x - s.W) / 2.0);
  s.y0 = rt::round16(screen::max_y * 0.2);
  s.field_x = s.x0 + s.m + tw("Dateiname: ");
  s.field_w = s.W - 2 * s.m - tw("Dateiname: ");
  s.edit_x = s.x0 + s.m + tw(" Dateiname: ");
  s.edit_y = s.y0 + 2 * s.H + rt::round16(graph::text_height("D") / 2.0);
  s.dir_x = s.x0 + s.m + tw("Verzeichnis: ");
  s.button_x = s.x0 + 3 * s.m + 2 * s.cw;
  s.list1_x = s.x0 + s.m;
  s.list2_x = s.x0 + 2 * s.m + s.cw;
  s.list_y = s.y0 + 7 * s.H;
}

void label(int x, int y, std::string_view text) { screen::text_panel(0, i16(x), i16(y), 0, i16(s.H), 1, 0, 7, text); }

void draw_window(const std::string& title) {
  const int x0 = s.x0, y0 = s.y0, H = s.H;
  screen::maus_hide();
  fenster::save_area(s.area, 0, i16(x0), i16(y0), i16(x0 + s.W), i16(y0 + s.D));
  fenster::box3d(i16(x0), i16(y0), i16(x0 + s.W), i16(y0 + s.D), 1, 0, static_cast<uint16_t>(H));
  screen::text_panel(1, i16(x0), i16(y0), i16(s.W), i16(H), 0, 0, 7, title);
  graph::set_color(0);
  graph::line(x0, y0 + H, x0 + s.W, y0 + H);
  label(x0 + s.m, y0 + 2 * H, "Dateiname:");
  graph::set_color(0);
  graph::rectangle(s.field_x, y0 + 2 * H, x0 + s.W - s.m, y0 + 3 * H);
  label(x0 + s.m, y0 + 4 * H, "Verzeichnis:");
  label(s.list1_x, y0 + 6 * H, "Dateien:");
  label(s.list2_x, y0 + 6 * H, "Verzeichnisse:");
  screen::maus_show();
}

void setup_lists() {
  const listing::Kind kinds[] = {listing::Kind::Files, listing::Kind::Directories};
  for (int L = kListeDateien; L <= kListeVerzeichnisse; ++L) {
    listbox::list_x[L] = i16(L == kListeDateien ? s.list1_x : s.list2_x);
    listbox::list_y[L] = i16(s.list_y);
    listbox::list_first_page[L] = 1;
    listbox::list_file[L] = listing::list_file_name(kinds[L - 1]);
    listbox::list_save_under[L] = 0;
    listbox::list_chosen[L].clear();
    screen::list_keys_list = static_cast<uint8_t>(L);
    screen::list_reset();
  }
}

void hot_rects() {
  screen::hot_clear();
  screen::hot_rects[kDateien] = {i16(s.list1_x), i16(s.cw), i16(s.list_y), i16(9 * s.H)};
  screen::hot_rects[kVerzeichnisse] = {i16(s.list2_x), i16(s.cw), i16(s.list_y), i16(9 * s.H)};
  screen::hot_rects[kOk] = {i16(s.button_x), i16(s.cw), i16(s.y0 + 7 * s.H), i16(2 * s.H)};
  screen::hot_rects[kAbbrechen] = {i16(s.button_x), i16(s.cw), i16(s.y0 + 11 * s.H), i16(2 * s.H)};
}

// The focus follows the pointer, without a click.
void focus_to_pointer() {
  const int px = screen::maus_x, py = screen::maus_y, h9 = 9 * s.H, h2 = 2 * s.H;
  if (strictly_inside(px, py, s.list1_x, s.cw, s.list_y, h9)) fokus(kDateien);
  else if (strictly_inside(px, py, s.list2_x, s.cw, s.list_y, h9)) fokus(kVerzeichnisse);
  else if (strictly_inside(px, py, s.button_x, s.cw, s.y0 + 7 * s.H, h2)) fokus(kOk);
  else if (strictly_inside(px, py, s.button_x, s.cw, s.y0 + 11 * s.H, h2)) fokus(kAbbrechen);
}

// Every way out: the program directory current again, the screen as before.
void schliessen() {
  screen::help_show = s.help_before;
  listbox::list_focused = listbox::kEveryList;
  const int e = wechseln(s.progdir);
  screen::maus_hide();
  fenster::restore_area(s.area, 1);
  screen::maus_show();
  if (e != 0) rt::run_error(e, "ChDir(" + s.progdir + ")");
}

// Start: the state, the layout, the lists and the window.
void beginnen(std::string_view initial_name, std::string_view default_extension, uint8_t mode, std::string& name,
              uint8_t& ok) {
  s = State{};
  s.ext = std::string(default_extension);
  s.progdir = dos::current_dir();
  s.mode = mode;
  s.boxfile = pfad(s.progdir, datei_box::kFile);
  name = std::string(initial_name);
  ok = 0;
  listing::program_dir = s.progdir;

  buttons::buttons_reset();
  screen::hot_clear();
  key = screen::kNoKey;
  listing::file_entries.clear();
  listing::dir_entries.clear();
  layout();
  setup_lists();
  draw_window(mode == kSpeichern ? "Datei speichern" : T("Datei öffnen"));
  hot_rects();
  s.help_before = screen::help_show;
  screen::help_show = hilfe;
  listbox::list_focused = 0;
  // Where the pointer rests now is no move: the focus follows it only when
  // it moves.
  screen::maus_read();
  screen::maus_moved = false;
}

// The keys the dialog itself takes when the name field does not have the
// focus: Tab and Shift+Tab move it, Esc cancels, F1 or H shows the keys.
// Keys typed into the name field stay there: with the focus on the field
// the dialog reads none itself.
void dialog_tasten() {
  if (s.focus == kFeld) return;
  screen::poll_key();
  if (key == screen::kEsc) {
    key = screen::kNoKey;
    abbrechen();
  } else if (key == screen::kTab) {
    fokus(s.focus % kAbbrechen + 1);
    key = screen::kNoKey;
  } else if (screen::shift_tab_asked()) {
    fokus(s.focus - 1);  // from the file list back to the name field
  } else if (screen::help_asked(false)) {
    hilfe();
  }
}

// The focus moved by a key, a click into the name field or a list, or the
// pointer, and drawn when it changed.
void fokus_setzen() {
  dialog_tasten();
  screen::maus_hit(i16(s.field_x), i16(s.y0 + 2 * s.H), i16(s.field_w), i16(s.H), 1);
  if (screen::maus_hit_flag) {
    fokus(kFeld);
    screen::maus_hit_flag = false;
  }
  // A press in a list gives that list the focus, wherever the focus was.
  const int h9 = 9 * s.H;
  if (screen::maus_buttons == 1) {
    if (strictly_inside(screen::maus_x, screen::maus_y, s.list1_x, s.cw, s.list_y, h9)) fokus(kDateien);
    else if (strictly_inside(screen::maus_x, screen::maus_y, s.list2_x, s.cw, s.list_y, h9)) fokus(kVerzeichnisse);
  }
  if (screen::maus_moved) focus_to_pointer();
  if (s.focus != s.drawn_focus) draw_focus();
}

// The buttons "OK" (asks for the name to be tested) and "Abbrechen";
// answers true for "Abbrechen".
bool knoepfe(uint8_t& ok) {
  // A button drawn anew for the focus clears the key; a key that chose no
  // button is kept for the lists (else an arrow key read in this pass
  // would lose its scan code).
  const uint8_t pending = key;
  buttons::button(kKnopfOk, 0, 0, 0, 0, i16(s.button_x), i16(s.y0 + 7 * s.H), i16(s.cw), i16(2 * s.H), 0, "OK", 1);
  const bool chose_ok = buttons::button_chosen == kKnopfOk;
  if (chose_ok) {
    buttons::button_chosen = 0;
    ok = 1;
    s.accept = true;
  }
  buttons::button(kKnopfAbbrechen, 0, 0, 0, 0, i16(s.button_x), i16(s.y0 + 11 * s.H), i16(s.cw), i16(2 * s.H), 0,
                  "Abbrechen", 1);
  if (buttons::button_chosen == kKnopfAbbrechen) return true;
  if (!chose_ok && key == screen::kNoKey) key = pending;
  return false;
}

// The file list: a click on an entry puts it into the name field at once; a
// double click asks for it as "OK" does; Enter puts it into the field and
// gives the field the focus.
void datei_aus_liste(std::string& name, uint8_t& ok) {
  std::string& clicked = listbox::list_clicked[kListeDateien];
  if (!clicked.empty()) {
    if (clicked != "[leer]" && clicked != name) {
      name = clicked;
      feld_zeigen(name);
    }
    clicked.clear();
  }
  std::string& chosen = listbox::list_chosen[kListeDateien];
  if (chosen.empty()) return;
  if (chosen != "[leer]") {
    name = chosen;
    if (listbox::list_double[kListeDateien]) {
      feld_zeigen(name);
      s.accept = true;
      ok = 1;
    } else {
      fokus(kFeld);
    }
  }
  chosen.clear();  // taken: a later return to the list does not bring it back
}

// An entry chosen in the directories list (Enter or a double click)
// becomes current; a click only moves the cursor.
void verzeichnis_aus_liste(const std::string& directory) {
  listbox::list_clicked[kListeVerzeichnisse].clear();
  if (listbox::list_chosen[kListeVerzeichnisse].empty()) return;
  const std::string entry = listbox::list_chosen[kListeVerzeichnisse];
  listbox::list_chosen[kListeVerzeichnisse].clear();
  verzeichnis_gewaehlt(entry, directory);
}

// How a pass of the dialog's loop ends.
enum class Ende { weiter, gewaehlt, abgebrochen };

// One pass: focus, buttons, lists, the test of an accepted name, the name
// field and the lists' choices.
Ende durchgang(std::string& name, std::string& directory, uint8_t& ok) {
  if (kbd::take_close()) return Ende::abgebrochen;  // closing the window is "Abbrechen"
  fokus_setzen();
  if (buttons::button_chosen == kKnopfAbbrechen) return Ende::abgebrochen;
  if (knoepfe(ok)) return Ende::abgebrochen;
  if (s.refresh) auffrischen(name, directory);
  if (s.focus == kDateien || s.focus == kVerzeichnisse) listbox::list_poll();
  if (name.find('*') != std::string::npos) s.accept = false;
  if (s.accept) {
    s.accept = false;
    if (pruefen(name, directory, ok)) return Ende::gewaehlt;
  }
  if (s.focus == kFeld) namensfeld(name, directory, ok);
  if (s.focus == kDateien) datei_aus_liste(name, ok);
  if (s.focus == kVerzeichnisse) verzeichnis_aus_liste(directory);
  screen::maus_read();
  return buttons::button_chosen == kKnopfAbbrechen ? Ende::abgebrochen : Ende::weiter;
}

}  // namespace

std::string pfad(std::string_view directory, std::string_view name) {
  std::string p(directory);
  if (!p.empty() && p.back() != '\\') p += '\\';
  return p + std::string(name);
}

std::string verzeichnis_text(std::string_view directory) {
  if (graph::text_width(directory) <= static_cast<int>(kZeichen) * graph::text_width("D"))
    return std::string(directory);
  return std::string(directory.substr(0, 12)) + " ... " + std::string(directory.substr(directory.size() - 13));
}

bool name_gueltig(std::string_view name) { return charclass::name_gueltig(name); }

int wechseln(std::string_view path) {
  if (path.empty()) return dos::kPathNotFound;
  const uint8_t old = dos::current_drive();
  const char l = path.size() >= 2 && path[1] == ':' ? dos::names::upcase(path[0]) : '\0';
  const bool drive_given = l >= 'A' && l <= 'Z';
  if (drive_given) {
    const uint8_t d = static_cast<uint8_t>(l - 'A');
    if (dos::select_drive(d) != 0 || dos::current_drive() != d) return dos::kInvalidDrive;
    if (path.size() == 2) return dos::kOk;
  }
  const int e = dos::change_dir(path);
  if (e != 0 && drive_given) (void)dos::select_drive(old);
  return e;
}

void dateidialog(std::string_view initial_name, std::string_view default_extension, uint8_t mode, std::string& name,
                 std::string& directory, uint8_t& ok) {
  beginnen(initial_name, default_extension, mode, name, ok);
  Ende e = Ende::abgebrochen;
  if (s.progdir.size() > kMaxPath) {
    // Nothing of the dialog would reach the right place.
    meldung(datei_box::kZuLang);
  } else {
    do e = durchgang(name, directory, ok);
    while (e == Ende::weiter);
  }
  if (e == Ende::abgebrochen) {
    ok = 0;
    name.clear();
  }
  schliessen();
}

void dialog_reset() {
  if (s.area.buffer) fenster::heap_free(s.area.buffer, s.area.size);
  s = State{};
}

}  // namespace dialog
