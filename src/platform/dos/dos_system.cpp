// Current drive and directory, free space, the environment and Exec.
#include <climits>

#include "platform/dos/calls.h"
#include "platform/dos/cp437.h"
#include "platform/dos/disk.h"
#include "platform/dos/dos.h"
#include "platform/dos/host.h"
#include "platform/dos/mounts.h"
#include "platform/dos/names.h"
#include "platform/dos/replace.h"
#include "platform/dos/textsplit.h"

namespace dos::calls {
namespace {

int g_last_exit = 0;

// Drive numbers of 19h/0Eh count from 0 = A; those of 47h and 36h from
// 1 = A with 0 for the current drive.
int drive_of_number(uint8_t n) { return n == 0 ? mounts::current() : n - 1; }

int32_t cap32(uint64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

}  // namespace

long process_id() { return host::process_id(); }
bool process_running(long id) { return host::process_running(id); }

// 19h.
uint8_t current_drive() { return static_cast<uint8_t>(mounts::current()); }

// 0Eh: a drive that does not exist leaves the current drive as it is (DOS
// answers nothing; here the call answers 15).
int select_drive(uint8_t drive) { return mounts::select(drive) ? kOk : kInvalidDrive; }

// 47h: each drive has its own current directory, the root at start. Other
// drives than the current one keep theirs in this process only: a child
// program starts with their roots.
int get_current_dir(uint8_t drive, std::string* path) {
  int n = drive_of_number(drive);
  if (!mounts::present(n)) return kInvalidDrive;
  *path = mounts::current_dir_dos(n);
  return kOk;
}

std::string current_dir() {
  int n = mounts::current();
  std::string p;
  get_current_dir(0, &p);
  return std::string(1, static_cast<char>('A' + n)) + ":\\" + p;
}

// 3Bh: changes the current directory of the drive the path names (the
// current drive stays, also where the folder is another drive's too). A path
// that names no folder answers 3 and changes nothing; a drive that does not
// exist 15; a folder the host will not enter 5.
int change_dir(std::string_view path) {
  if (path.empty()) return kPathNotFound;
  mounts::Path p;
  if (int e = mounts::resolve(path, &p)) return e;
  mounts::Folder f{p.drive, p.dir, p.dir_dos, p.folder};
  if (p.has_last) {
    if (!p.found || !p.entry.is_dir) return kPathNotFound;
    if (int e = host::walk(mounts::root(p.drive), p.folder, {p.entry.name}, &f.held)) return e;
    f.dir = f.dir.plus(p.entry.name);
    f.dir_dos = f.dir_dos.plus(p.entry_dos);
  }
  return mounts::set_current_dir(f);
}

// 36h: the size of an emulated disk and the bytes it has free now (see
// mounts.h), else the values of the host file system that holds the drive's
// current directory (a drive's folder may span several host file systems).
// Capped at 2147483647; -1 for no such drive.
namespace {
int32_t space(uint8_t drive, bool free) {
  int n = drive_of_number(drive);
  if (!mounts::present(n)) return -1;
  const mounts::Drive& d = mounts::drive(n);
  if (d.emulated) {
    return cap32(free ? disk::free_now(n) : d.total);
  }
  uint64_t total, avail;
  if (!host::fs_space(d.cwd, &total, &avail) && !host::fs_space(mounts::root(n).dir, &total, &avail)) return -1;
  return cap32(free ? avail : total);
}
}  // namespace

int32_t disk_free(uint8_t drive) { return space(drive, true); }
int32_t disk_size(uint8_t drive) { return space(drive, false); }

// The environment in CP437. PATH is ZEVANORT_PATH when that is set, else the
// host PATH with each folder in its DOS form; elements that are relative,
// do not exist or lie outside every drive are left out.
std::string get_env(std::string_view name) {
  if (names::upcase(name) != "PATH") return cp437::from_utf8(host::getenv(name));
  bool set = false;
  std::string v = host::getenv("ZEVANORT_PATH", &set);
  if (set) return cp437::from_utf8(v);
  std::string host_path = host::getenv("PATH");
  std::string out;
  for (std::string_view part : text::split(host_path, ":", true)) {
    const std::string e(part);
    if (e[0] != '/') continue;
    std::string real = host::realpath(e);
    std::string dos;
    if (real.empty() || host::kind(real) != host::Kind::Dir || !mounts::to_dos(real, &dos)) continue;
    if (!out.empty()) out += ';';
    out += dos;
  }
  return out;
}

// 4B00h: loads and runs a program and waits for it. A name without a folder
// is looked for in the current directory only, never along any PATH; the
// name part counts to eight characters ("speichern.exe" is SPEICHER.EXE),
// and a name ending in .EXE also reaches the host file without extension.
// The child gets the same standard handles, environment and working
// directory, and the command line as its arguments split at blanks. A
// program that is missing answers 2 (3 for a missing folder), one that is a
// folder or may not be run 5, one the host cannot load 11; none of these
// prints anything.
int exec(std::string_view program, std::string_view command_line) {
  mounts::Path p;
  if (int e = mounts::resolve(program, &p)) return e == kInvalidDrive ? kPathNotFound : e;
  if (!p.has_last || !p.last_valid) return kFileNotFound;
  if (!p.found) {
    std::string up = names::upcase(p.last);
    if (up.size() > 4 && up.compare(up.size() - 4, 4, ".EXE") == 0) {
      std::string stem = p.last.substr(0, p.last.size() - 4);
      p.found = mounts::lookup(p.drive, p.folder, stem, stem, &p.entry, &p.at);
    }
  }
  if (!p.found) return kFileNotFound;
  if (!p.entry.is_file) return kAccessDenied;
  std::string host = mounts::host_path(p.drive, p.at.dir);
  host += (host.back() == '/' ? "" : "/") + p.at.name;
  std::vector<std::string> args{host};
  std::string tail = cp437::to_utf8(command_line);
  for (std::string_view word : text::split(tail, " \t", true)) args.emplace_back(word);
  int code = 0;
  int e = host::spawn_wait(p.at, args, &code);
  mounts::forget_listings();  // the child may have changed any folder
  if (e) return e;
  g_last_exit = code;
  return kOk;
}

// 4Dh.
int last_exit_code() { return g_last_exit; }

void reset() {
  files_reset();
  find_reset();
  disk::reset();
  mounts::reset();
  replace_reset();
  g_last_exit = 0;
}

}  // namespace dos::calls
