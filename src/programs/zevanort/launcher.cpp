#include "programs/zevanort/launcher.h"

#include <strings.h>

#include <cstdlib>

#include "common/files.h"
#include "common/formats.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/sys/tasks.h"
#include "platform/video/host.h"
#include "platform/video/video.h"
#include "programs/zevanort/fortschritt.h"
#include "programs/zevanort_box.h"
#include "ui/boxen.h"
#include "ui/screen.h"

namespace launcher {

State state;

void reset() { state = State{}; }

bool marker_in(const std::string& pattern) {
  // Ordinary files only; the whole listing is gone through.
  bool seen = false;
  dos::FindData f;
  int e = dos::find_first(pattern, 0, &f);
  while (e == dos::kOk) {
    if (f.name == kMarker) seen = true;
    e = dos::find_next(&f);
  }
  return seen;
}

bool find_program_directory() {
  state.start_directory = dos::current_dir();
  state.found = marker_in("*.*");
  if (state.found) {
    state.program_directory = state.start_directory;
    return true;
  }
  // The elements of PATH from left to right, each exactly as spelt there:
  // an empty one tries the root of the current drive, one that ends in a
  // backslash gives two backslashes in a row, which DOS paths allow.
  state.path_rest = dos::get_env("PATH");
  while (!state.path_rest.empty() && !state.found) {
    size_t semi = state.path_rest.find(';');
    size_t len = semi == std::string::npos ? state.path_rest.size() : semi;
    state.program_directory = state.path_rest.substr(0, len);
    state.path_rest.erase(0, semi == std::string::npos ? len : len + 1);
    state.found = marker_in(state.program_directory + "\\*.*");
  }
  return state.found;
}

void make_current(const std::string& dir) {
  bool has_drive = dir.size() >= 2 && dir[1] == ':';
  if (has_drive) {
    char l = dir[0];
    if (l >= 'a' && l <= 'z') l = static_cast<char>(l - 32);
    int e = (l >= 'A' && l <= 'Z') ? dos::select_drive(static_cast<uint8_t>(l - 'A')) : dos::kInvalidDrive;
    if (e != dos::kOk) rt::run_error(e, "ChDir(" + dir + ")");
  }
  if (dir.size() > (has_drive ? 2u : 0u)) {
    int e = dos::change_dir(dir);
    if (e != dos::kOk) rt::run_error(e, "ChDir(" + dir + ")");
  }
}

std::string join(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

namespace {

void write_file(const char* name, std::initializer_list<std::string> lines) {
  rt::TextFile f;
  int e = rt::text_rewrite(f, name);
  if (e != 0) rt::run_error(e, std::string("Rewrite(") + name + ")");
  for (const std::string& l : lines) rt::text_writeln(f, l);
  rt::text_close(f);
}

// The first line of a hand-over file; false after the open-failure report.
bool first_line(const char* name, const char* report, std::string* line) {
  rt::TextFile f;
  int e = rt::text_reset(f, name);
  if (e != 0) {
    rt::open_failure_report(report, e);
    return false;
  }
  *line = rt::text_readln(f);
  rt::text_close(f);
  return true;
}

// A child that is missing or cannot start is passed over without a word;
// its exit code does not count. It draws in the launcher's window, where
// there is one; answers whether it ended because the window was closed.
bool start(const char* program) {
  video::host_child_begin();
  (void)dos::exec(program, "");
  return video::host_child_end();
}

// A hang-up (the terminal closed), a request to terminate or a Ctrl-C
// between two programs ends the run: no further program starts, and the
// run's files go as at its normal end. (A Ctrl-C while a program runs ends
// that program only, as a break in a DOS child returns to its parent.)
bool stopped() { return sys::interrupted(); }

// The converters' work files of an earlier run (one cut off, or whose
// converter refused) are never taken for this drawing's.
void erase_work_files() {
  for (int f = formats::kHpgl; f <= formats::kPcx; ++f) (void)dos::erase(formats::kFormats[f].work_file);
}

// The run's files, deleted at the end in this order.
const char* const kRunFiles[] = {files::kVerzLst, files::kDatLst,    files::kTiffTmp, files::kPcxTmp,
                                 files::kHpglTmp, files::kDxfTmp,    files::kPsTmp,   files::kSpInf,
                                 files::kOefInf,  files::kSpeichInf, files::kVerzInf};

}  // namespace

namespace {

// One run at a time in a program directory: the lock of its lock file,
// held while the launcher lives (a run killed lets go of it as it dies).
// False when another run holds it; a lock file that cannot be made (a
// folder that cannot be written, where the run goes no further anyway)
// does not stop the run.
bool lock_run() {
  dos::Handle h;
  int e = dos::open(files::kRunLock, dos::OpenMode::Read, &h);
  if (e == dos::kFileNotFound) e = dos::create(files::kRunLock, &h);
  if (e != dos::kOk) return true;
  if (dos::lock(h) == dos::kLockViolation) {
    dos::close(h);
    return false;
  }
  return true;  // the handle stays open until the run ends
}

// Another run goes on in this program directory: said on the terminal and,
// where there is a window, in a box; nothing of that run is touched.
void already_running() {
  con::write_line_output(
      T("ZEVANORT läuft bereits in diesem Programmverzeichnis: "
        "bitte erst den anderen Lauf beenden."));
  const char* video = std::getenv("ZEVANORT_VIDEO");
  if (video && *video && strcasecmp(video, "sdl") != 0) return;
  video::set_title("ZEVANORT");
  screen::screen_start();
  if (screen::graph_message.empty()) {
    screen::maus_show();
    boxen::boxmeldung(1, "Ok", zevanort_box::kLaeuftBereits, zevanort_box::kFile,
                      static_cast<int16_t>(45 * graph::text_width(" ")),
                      static_cast<int16_t>(graph::text_width("   Ok   ")));
    screen::maus_hide();
  }
  graph::close_graph();
}

}  // namespace

int run() {
  reset();
  if (!find_program_directory()) {
    // No program directory: say so and leave before any hand-over file is
    // written, rather than run the chain in a folder that is not ours.
    con::write_line(
        T("ZEVANORT findet sein Programmverzeichnis nicht: die Datei VERKNUPF.RZB liegt weder im "
          "aktuellen Verzeichnis noch in einem Verzeichnis des PATH."));
    return 0;
  }
  make_current(state.program_directory);
  if (!lock_run()) {
    already_running();
    return 0;
  }
  sys::watch_interrupts();

  // One window for the whole run, where the machine has one: every program
  // of the chain draws there.
  video::set_title("ZEVANORT");
  video::host_open();
  write_file(files::kVerzInf, {state.start_directory, state.program_directory});
  write_file(files::kStartInf, {"1"});
  // A program that ended because the window was closed ends the run, as
  // "Ende" does.
  bool closed = start("nuvrak.exe");
  std::string line;
  state.go_on =
      stopped() || !first_line(files::kSpInf, "Reset von zu Sp.inf von ZEVANORT meldet Fehler:", &line) || line != "0";
  const auto go = [&] { return state.go_on && !stopped() && !closed; };
  if (go()) closed = start("oeffnen.exe");
  if (go()) closed = start("tablet.exe");
  if (go()) {
    bool save =
        !first_line(files::kSpeichInf, "Reset der Datei SPEICH.INF von ZEVANORT meldet Fehler:", &line) || line != "?";
    if (save) {
      con::write_line_output("Einen Moment bitte ...");
      video::set_title("ZEVANORT - Umwandeln");
      erase_work_files();
      const int total = formats::kPcx - formats::kHpgl + 1;
      for (int f = formats::kHpgl; f <= formats::kPcx && !stopped(); ++f) {
        if (video::host_is_open()) fortschritt::zeigen(f - formats::kHpgl, total, formats::kFormats[f].label);
        start(formats::kFormats[f].converter);
      }
      if (!stopped()) {
        if (video::host_is_open()) fortschritt::zeigen(total, total, "");
        start("speichern.exe");
      }
    }
  }
  write_file(files::kStartInf, {"0"});
  make_current(state.start_directory);
  if (state.go_on)
    for (const char* f : kRunFiles) (void)dos::erase(join(state.program_directory, f));
  video::host_close();
  return 0;
}

}  // namespace launcher
