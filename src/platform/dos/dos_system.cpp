// Drives, directories, search, environment and Exec: a first version with
// drive C on the host root.
#include <unistd.h>

#include <cstdlib>

#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"

namespace dos {

uint8_t current_drive() { return 2; }

int select_drive(uint8_t drive) { return drive == 2 ? kOk : kInvalidDrive; }

int get_current_dir(uint8_t drive, std::string* path) {
  if (drive != 0 && drive != 3) return kInvalidDrive;
  char buf[4096];
  if (!::getcwd(buf, sizeof buf)) return kPathNotFound;
  std::string p = cp437::from_utf8(buf + 1);
  for (char& c : p)
    if (c == '/') c = '\\';
  *path = p;
  return kOk;
}

std::string current_dir() {
  std::string p;
  get_current_dir(0, &p);
  return "C:\\" + p;
}

int change_dir(std::string_view path) {
  std::string p(path);
  if (p.size() >= 2 && p[1] == ':') p.erase(0, 2);
  for (char& c : p)
    if (c == '\\') c = '/';
  return ::chdir(cp437::to_utf8(p).c_str()) == 0 ? kOk : kPathNotFound;
}

int find_first(std::string_view, uint8_t, FindData*) { return kNoMoreFiles; }
int find_next(FindData*) { return kNoMoreFiles; }

std::string get_env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? cp437::from_utf8(v) : std::string();
}

int exec(std::string_view, std::string_view) { return kFileNotFound; }
int last_exit_code() { return 0; }

void reset() {}

}  // namespace dos
