// zevstart: the commands of an installed suite, by the name it is called by.
//
//   zevanort         a working run, from the folder it is started in
//   zevanort-setup   setup, which writes the user's own table.inf
//
// The installation (the folder of this program, with every other program of
// the suite) is read-only and shared by all users, while the programs write
// their hand-over and work files into their program directory. So each user
// gets a program directory of their own (see platform/sys/userdir.h), made
// or renewed here before anything starts. zevanort then starts the launcher
// from the caller's folder, with the user's program directory first on the
// search path, so that the launcher finds it by its marker file and the
// folder it was started from stays the start directory. zevanort-setup
// starts setup in the user's program directory.
//
// A reason not to start goes to standard error, and when nobody reads a
// terminal (a start from the desktop's menu) into a window as well.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/host.h"
#include "platform/dos/hostpaths.h"
#include "platform/sys/tasks.h"
#include "platform/sys/userdir.h"
#include "platform/video/video.h"
#include "ui/screen.h"
#include "zev_version.h"

namespace zevstart {
namespace {

std::string g_name = "zevanort";

// A text cut into lines of the 80 columns of the screen, at blanks where a
// line has them.
std::vector<std::string> wrapped(const std::string& cp437_text) {
  constexpr size_t kWidth = 79;
  std::vector<std::string> lines;
  std::string rest = cp437_text;
  while (rest.size() > kWidth) {
    size_t cut = rest.rfind(' ', kWidth);
    if (cut == std::string::npos || cut == 0) cut = kWidth;
    lines.push_back(rest.substr(0, cut));
    rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
  }
  lines.push_back(rest);
  return lines;
}

// Stops with a reason (German, UTF-8), given line by line.
[[noreturn]] void stop(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) sys::error_line(T(g_name + ": " + l));
  if (!sys::userdir::on_terminal()) {
    screen::graph_start();
    if (screen::graph_message.empty()) {
      con::write_line(T("ZEVANORT kann nicht starten:"));
      con::write_line("");
      for (const std::string& l : lines)
        for (const std::string& part : wrapped(T(l))) con::write_line(part);
      con::write_line("");
      con::wait_enter();
      graph::close_graph();
    }
  }
  dos::halt(1);
}

void usage() {
  con::write_line(T("Aufruf: " + g_name + " [--version | --help]"));
  if (g_name == "zevanort-setup")
    con::write_line(T("Stellt Digitizer oder Maus für Ihr ZEVANORT ein (Ihre table.inf)."));
  else con::write_line(T("Startet ZEVANORT im aktuellen Ordner; dort öffnen und speichern Sie Ihre Zeichnungen."));
  con::write_line(T("Ihr Programmverzeichnis: " + sys::userdir::location()));
}

std::string dos_to_utf8(const std::string& cp437_text) { return cp437::to_utf8(cp437_text); }

// The name the program is called by, and what its arguments ask for: an
// exit code, or -1 to go on and start.
int answer_arguments(int argc, char** argv) {
  if (argc > 0 && argv[0]) {
    std::string_view a0 = argv[0];
    size_t slash = a0.rfind('/');
    if (slash != std::string_view::npos) a0.remove_prefix(slash + 1);
    if (a0 == "zevanort-setup") g_name = "zevanort-setup";
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    con::write_line(g_name + " (ZEVANORT) " ZEV_VERSION);
    return 0;
  }
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    usage();
    return 0;
  }
  if (argc > 1) {
    sys::error_line(T(g_name + ": unbekannte Angabe \"" + argv[1] + "\""));
    usage();
    return 2;
  }
  return -1;
}

// The launcher must not take the installation for its program directory,
// and must find the programs on the drive of the user's program directory.
void check_launcher_reach(const std::string& installed, const std::string& dos_dir) {
  // Started in the installation itself, the launcher would take it for
  // its program directory by the marker there, and it is read-only.
  if (dos::host::realpath(dos::host::getcwd()) == dos::host::realpath(installed))
    stop({"Sie sind im Installationsverzeichnis " + installed + "; dort lässt sich nichts speichern.",
          "Bitte starten Sie zevanort aus dem Ordner, in dem Sie arbeiten."});
  dos::FindData f;
  const std::string marker = dos_dir + (dos_dir.back() == '\\' ? "" : "\\") + "VERKNUPF.RZB";
  if (dos::find_first(marker, 0, &f) != dos::kOk)
    stop({"Die Programme in " + installed + " liegen außerhalb des Laufwerks " + dos_dir.substr(0, 2) +
              " Ihres Programmverzeichnisses.",
          "Dessen Ordner in ZEVANORT_DRIVES muss beide enthalten (ohne die Einstellung: C=/)."});
}

// The launcher looks for its program directory in the start directory,
// then along the DOS PATH: ZEVANORT_PATH when set, else the host's PATH.
// The user's program directory goes first on it.
std::vector<std::pair<std::string, std::string>> launcher_env(const std::string& dir, const std::string& dos_dir) {
  std::vector<std::pair<std::string, std::string>> env;
  bool set = false;
  const std::string dos_path = dos::host::getenv("ZEVANORT_PATH", &set);
  if (set) {
    env.emplace_back("ZEVANORT_PATH", dos_to_utf8(dos_dir) + (dos_path.empty() ? "" : ";" + dos_path));
  } else {
    const std::string path = dos::host::getenv("PATH");
    env.emplace_back("PATH", dir + (path.empty() ? "" : ":" + path));
  }
  return env;
}

}  // namespace

int main(int argc, char** argv) {
  if (int code = answer_arguments(argc, argv); code >= 0) return code;
  const bool setup = g_name == "zevanort-setup";

  const std::string installed = sys::userdir::own_folder();
  if (installed.empty() || dos::host::kind(installed + "/VERKNUPF.RZB") != dos::host::Kind::File)
    stop({"Die Installation ist unvollständig: VERKNUPF.RZB fehlt neben " + g_name + "."});
  std::string dir;
  if (std::string why = sys::userdir::prepare(installed, ZEV_VERSION, &dir); !why.empty())
    stop({"Ihr Programmverzeichnis lässt sich nicht einrichten.", why});

  // The programs reach the folder only through the drives of ZEVANORT_DRIVES,
  // and its links only when the installation lies inside the same drive.
  std::string dos_dir;
  dos::HostEntry entry = dos::HostEntry::None;
  if (dos::host_to_dos_path(dir, &dos_dir, &entry) != dos::kOk || entry != dos::HostEntry::Folder)
    stop({"Ihr Programmverzeichnis " + dir + " liegt auf keinem Laufwerk.",
          "Nehmen Sie seinen Ordner in ZEVANORT_DRIVES auf (ohne die Einstellung: C=/)."});
  if (setup) {
    if (!sys::userdir::enter(dir)) stop({"Ihr Programmverzeichnis " + dir + " lässt sich nicht betreten."});
    stop({sys::userdir::exec(installed + "/setup", {"setup"})});
  }
  check_launcher_reach(installed, dos_dir);
  stop({sys::userdir::exec(installed + "/zevanort", {"zevanort"}, launcher_env(dir, dos_dir))});
}

}  // namespace zevstart

int main(int argc, char** argv) { return zevstart::main(argc, argv); }
