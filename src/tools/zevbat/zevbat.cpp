// zevbat: runs a DOS batch file on the DOS layer's drives and paths, so that
// the installation batch file that setup writes installs the suite here:
//
//   zevbat I.BAT
//
// The name is a DOS path (relative to the current directory, which is the
// host's working directory on its drive). The commands are those the
// installation uses: ECHO OFF, ECHO ON, ECHO text, MD, CD, a change of drive
// ("C:"), COPY source target, and REM and labels, which do nothing. With
// echo on, each command is shown after the prompt, as DOS shows it. An
// unknown command, a missing file or a failed step gets a German message in
// the words of DOS, and the run goes on with the next line.
//
// A batch file reaches only the drives: every name goes through the DOS
// layer, nothing is expanded ("%" is a plain character here) and no command
// starts a program. COPY of a program "X.EXE" that exists only as the host
// program X (how Exec finds programs) copies X and keeps it executable. Each
// copy is written to a temporary file in the target's folder and then put
// in the target's place in one step, so that a copy that fails leaves the
// old target as it was; a copy onto itself is refused.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/textfile.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/dos/replace.h"
#include "zev_version.h"

namespace zevbat {

struct State {
  bool echo = true;
};
State state;

namespace {

constexpr uint32_t kChunk = 32768;

void say(std::string_view cp437_text) { con::write_line(cp437_text); }

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !blank(s[i])) ++i;
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

bool ends_with_exe(std::string_view name) {
  return name.size() > 4 && dos::names::upcase(name.substr(name.size() - 4)) == ".EXE";
}

// The name part of a path: what follows its last "\", "/" or drive colon.
std::string name_part(std::string_view path) {
  size_t cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool names_folder(const std::string& path) {
  if (path.empty()) return false;
  char last = path.back();
  if (last == '\\' || last == '/' || last == ':') return true;
  uint8_t attr = 0;
  return dos::get_attributes(path, &attr) == dos::kOk && (attr & dos::kAttrDirectory);
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  return last == '\\' || last == '/' || last == ':' ? folder + name : folder + "\\" + name;
}

void copied(int n) { say("        " + std::to_string(n) + " Datei(en) kopiert"); }

// The file a COPY reads: the name given, or for a program X.EXE that exists
// only as the host program X (how Exec finds programs), that one.
struct Source {
  std::string name;
  bool program = false;
  dos::Handle handle = -1;
};

// Opens the source; answers the DOS error of the open.
int open_source(const std::string& given, Source* s) {
  s->name = given;
  int e = dos::open(given, dos::OpenMode::Read, &s->handle);
  if (e == dos::kFileNotFound && ends_with_exe(given)) {
    std::string stem = given.substr(0, given.size() - 4);
    if (dos::open(stem, dos::OpenMode::Read, &s->handle) == dos::kOk) {
      s->name = stem;
      s->program = true;
      e = dos::kOk;
    }
  }
  return e;
}

// Where the copy goes: the target, or in a target folder a file of the
// source's name (a host program's in small letters, as the suite's
// programs are named).
std::string destination(const std::string& target, const Source& s) {
  if (!names_folder(target)) return target;
  std::string name = name_part(s.name);
  if (s.program)
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return join(target, name);
}

// Whether two names reach one file.
bool same_file(const std::string& a, const std::string& b) {
  std::string full_a, full_b;
  return dos::truename(a, &full_a) == dos::kOk && dos::truename(b, &full_b) == dos::kOk && full_a == full_b;
}

// Reads the source to its end into the file; answers 0, kDiskFull for a
// write that stored less, or the DOS error of a read or write.
int transfer(dos::Handle in, dos::Handle out) {
  std::vector<char> buf(kChunk);
  for (;;) {
    uint32_t got = 0, put = 0;
    if (int e = dos::read(in, buf.data(), kChunk, &got)) return e;
    if (got == 0) return dos::kOk;
    if (int e = dos::write(out, buf.data(), got, &put)) return e;
    if (put < got) return dos::kDiskFull;
  }
}

// Writes the copy to a temporary file in the destination's folder and puts
// it in the destination's place in one step, so that a copy that fails
// leaves the old destination as it was (the temporary file goes, also
// should zevbat be stopped meanwhile). Answers "" or the message of the
// failure.
std::string write_copy(const Source& s, const std::string& dest) {
  dos::Replacement r;
  if (dos::replace_begin(dest, &r) != dos::kOk) return "Fehler beim Anlegen der Datei - " + dest;
  int e = transfer(s.handle, r.handle);
  if (e == dos::kOk && s.program && dos::replace_copy_mode(r, s.name) != dos::kOk) e = dos::kWriteFault;
  if (e != dos::kOk) {
    dos::replace_abandon(r);
    return e == dos::kDiskFull ? T("Nicht genug Speicherplatz auf dem Datenträger - ") + dest
                               : "Fehler beim Schreiben der Datei - " + dest;
  }
  e = dos::replace_commit(r);
  if (e == dos::kAccessDenied) return "Zugriff verweigert - " + dest;
  if (e != dos::kOk) return "Fehler beim Schreiben der Datei - " + dest;
  return "";
}

// COPY source target: one file, the target a file name or a folder (then the
// copy keeps the source's name). One argument copies into the current
// directory.
void copy(const std::vector<std::string>& args) {
  if (args.empty()) {
    say("Erforderlicher Parameter fehlt");
    return;
  }
  if (args.size() > 2) {
    say("Zu viele Parameter - " + args[2]);
    return;
  }
  const std::string& given = args[0];
  if (given.find_first_of("*?") != std::string::npos) {
    say(T("Platzhalter werden nicht unterstützt - ") + given);
    copied(0);
    return;
  }
  Source src;
  if (int e = open_source(given, &src)) {
    say((e == dos::kAccessDenied ? "Zugriff verweigert - " : "Datei nicht gefunden - ") + given);
    copied(0);
    return;
  }
  const std::string dest = destination(args.size() == 2 ? args[1] : std::string("."), src);
  const std::string failure =
      same_file(src.name, dest) ? "Datei kann nicht auf sich selbst kopiert werden" : write_copy(src, dest);
  dos::close(src.handle);
  if (!failure.empty()) say(failure);
  copied(failure.empty() ? 1 : 0);
}

// MD / CD / a change of drive.
void make_dir(const std::string& arg) {
  if (arg.empty()) say("Erforderlicher Parameter fehlt");
  else if (dos::make_dir(arg) != dos::kOk) say("Verzeichnis kann nicht erstellt werden");
}

void change_dir(const std::string& arg) {
  bool drive_only = arg.size() == 2 && arg[1] == ':';
  if (arg.empty() || drive_only) {
    // Shows the current directory of the current (or the named) drive.
    uint8_t drive = 0;
    if (drive_only) {
      char l = dos::names::upcase(arg[0]);
      if (l < 'A' || l > 'Z') {
        say(T("Ungültige Laufwerksangabe"));
        return;
      }
      drive = static_cast<uint8_t>(l - 'A' + 1);
    }
    std::string dir;
    if (dos::get_current_dir(drive, &dir) != dos::kOk) {
      say(T("Ungültige Laufwerksangabe"));
      return;
    }
    char letter = static_cast<char>('A' + (drive ? drive - 1 : dos::current_drive()));
    say(std::string(1, letter) + ":\\" + dir);
    return;
  }
  if (dos::change_dir(arg) != dos::kOk) say(T("Ungültiges Verzeichnis"));
}

void select_drive(char letter) {
  char l = dos::names::upcase(letter);
  if (l < 'A' || l > 'Z' || dos::select_drive(static_cast<uint8_t>(l - 'A')) != dos::kOk)
    say(T("Ungültige Laufwerksangabe"));
}

}  // namespace

// One line of a batch file.
void run_line(const std::string& raw) {
  std::string line = trim(raw);
  if (line.empty() || line[0] == ':') return;  // labels are only jump targets
  bool quiet = line[0] == '@';
  if (quiet) line = trim(line.substr(1));
  if (line.empty()) return;
  if (state.echo && !quiet) {
    say("");
    say(dos::current_dir() + ">" + line);
  }
  size_t end = 0;
  while (end < line.size() && !blank(line[end])) ++end;
  const std::string command = dos::names::upcase(line.substr(0, end));
  // ECHO keeps its text as written, blanks inside included.
  std::string rest = end < line.size() ? line.substr(end + 1) : std::string();
  const std::string arg = trim(rest);
  if (command == "ECHO") {
    const std::string up = dos::names::upcase(arg);
    if (arg.empty()) say(state.echo ? "ECHO ist eingeschaltet" : "ECHO ist ausgeschaltet");
    else if (up == "ON") state.echo = true;
    else if (up == "OFF") state.echo = false;
    else say(rest);
  } else if (command == "REM") {
  } else if (command == "MD" || command == "MKDIR") {
    make_dir(arg);
  } else if (command == "CD" || command == "CHDIR") {
    change_dir(arg);
  } else if (command.size() == 2 && command[1] == ':' && arg.empty()) {
    select_drive(command[0]);
  } else if (command == "COPY") {
    copy(words(arg));
  } else {
    say("Befehl oder Dateiname nicht gefunden");
  }
}

// Runs a batch file; false when it cannot be read.
bool run_batch(const std::string& name) {
  rt::TextFile f;
  if (rt::text_reset(f, name) != 0) return false;
  // Read whole first: the batch file may be copied (or replaced) by its own
  // commands.
  std::vector<std::string> lines;
  while (!rt::text_eof(f)) lines.push_back(rt::text_readln(f));
  rt::text_close(f);
  for (const std::string& l : lines) run_line(l);
  return true;
}

}  // namespace zevbat

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    con::write_line("zevbat (ZEVANORT) " ZEV_VERSION);
    return 0;
  }
  if (argc != 2) {
    con::write_line("Aufruf: zevbat STAPELDATEI");
    con::write_line(T("Führt eine Stapelverarbeitungsdatei (zum Beispiel I.BAT) auf den Laufwerken aus."));
    return 2;
  }
  const std::string name = cp437::from_utf8(argv[1]);
  if (!zevbat::run_batch(name)) {
    con::write_line("Stapelverarbeitungsdatei nicht gefunden - " + name);
    return 1;
  }
  return 0;
}
