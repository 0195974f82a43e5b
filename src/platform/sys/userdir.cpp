// The user's program directory: POSIX side. Every step inside the folder
// goes through a descriptor of the folder itself (openat and friends), so
// that once it has been checked, no link or rename elsewhere changes what
// is reached.
#include "platform/sys/userdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

extern char** environ;

namespace sys::userdir {
namespace {

constexpr const char* kFolder = "zevanort";
constexpr const char* kRecordHead = "ZEVANORT-Programmverzeichnis 1";
// A copy or record larger than this is no file of ours.
constexpr size_t kMaxSmallFile = 1 << 20;

// A descriptor closed when it goes.
struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

std::string errno_text(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
      return "keine Berechtigung";
    case ENOSPC:
    case EDQUOT:
      return "kein Platz mehr";
    case EROFS:
      return "nur lesbares Dateisystem";
    case ENOENT:
      return "nicht vorhanden";
    case ENOTDIR:
      return "ein Teil des Pfades ist kein Ordner";
    default:
      return std::strerror(e);
  }
}

std::string without_trailing_slashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string user_name() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_name ? pw->pw_name : "";
}

// A group that holds nobody but this user (the user's private group, as
// Debian makes one per user): its write bit lets no one else in.
bool private_group(gid_t gid) {
  if (gid != ::getgid()) return false;
  const std::string me = user_name();
  const group* gr = ::getgrgid(gid);
  if (me.empty() || !gr || !gr->gr_name || me != gr->gr_name) return false;
  for (char** m = gr->gr_mem; m && *m; ++m)
    if (me != *m) return false;
  return true;
}

// Others may change what a folder holds: it is writable by them without the
// sticky bit (with it, nobody but an entry's owner renames or removes it).
bool open_to_others(const struct stat& st, bool sticky_counts) {
  const bool sticky = sticky_counts && (st.st_mode & S_ISVTX);
  if ((st.st_mode & S_IWOTH) && !sticky) return true;
  if ((st.st_mode & S_IWGRP) && !sticky && !private_group(st.st_gid)) return true;
  return false;
}

// Every folder from the root down to `real` (a path without links) belongs
// to the user or to root and lets nobody else change it. "" or the reason.
std::string check_chain(const std::string& real) {
  std::string p = real;
  for (;;) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) return p + ": " + errno_text(errno);
    if (st.st_uid != ::getuid() && st.st_uid != 0) return "Der Ordner " + p + " gehört einem anderen Benutzer.";
    if (open_to_others(st, true)) return "Der Ordner " + p + " ist für andere Benutzer beschreibbar.";
    if (p == "/") return "";
    size_t slash = p.rfind('/');
    p = slash == 0 ? "/" : p.substr(0, slash);
  }
}

// Creates the missing folders of an absolute path, each with 0700.
std::string make_parents(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return "Der Ordner " + part + " lässt sich nicht anlegen: " + errno_text(errno) + ".";
  }
  return "";
}

// The folder where the user's program directory lies, without links.
std::string base_folder(std::string* why) {
  const std::string loc = location();
  if (loc.empty()) {
    *why = "Ihr persönlicher Ordner ist unbekannt (HOME ist nicht gesetzt).";
    return "";
  }
  const size_t slash = loc.rfind('/');
  return slash == 0 ? "/" : loc.substr(0, slash);
}

// Opens the user's program directory inside its (checked) base folder: never
// through a link, and only when it is the user's own and closed to others.
int open_own(int base_fd, const std::string& shown, std::string* why) {
  int fd = ::openat(base_fd, kFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    struct stat st;
    if (::fstatat(base_fd, kFolder, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      *why = shown + " ist eine symbolische Verknüpfung; ZEVANORT folgt ihr nicht.";
    else if (e == ENOTDIR) *why = shown + " ist kein Ordner.";
    else *why = shown + " lässt sich nicht öffnen: " + errno_text(e) + ".";
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid()) {
    *why = shown + " gehört nicht Ihnen; ZEVANORT benutzt ihn nicht.";
    ::close(fd);
    return -1;
  }
  if (open_to_others(st, false)) {
    *why = shown + " ist für andere Benutzer beschreibbar; ZEVANORT benutzt ihn nicht.";
    ::close(fd);
    return -1;
  }
  return fd;
}

// Opens the base folder after checking the folders to it; -1 and the reason.
int open_base(const std::string& base, std::string* real_base, std::string* why) {
  char buf[PATH_MAX];
  if (!::realpath(base.c_str(), buf)) {
    *why = "Der Ordner " + base + " lässt sich nicht öffnen: " + errno_text(errno) + ".";
    return -1;
  }
  *real_base = buf;
  if (std::string e = check_chain(*real_base); !e.empty()) {
    *why = e + " ZEVANORT legt dort kein Programmverzeichnis an.";
    return -1;
  }
  int fd = ::open(real_base->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) *why = "Der Ordner " + *real_base + " lässt sich nicht öffnen: " + errno_text(errno) + ".";
  return fd;
}

uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// The bytes of a small regular file, never through a link; false otherwise.
bool read_small(int dir_fd, const std::string& name, std::string* out) {
  Fd f(::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat st;
  if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > kMaxSmallFile)
    return false;
  out->clear();
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out->append(buf, static_cast<size_t>(n));
    if (out->size() > kMaxSmallFile) return false;
  }
}

// The temporary name of an entry while it is made: ".NAME.PID.neu", of this
// process alone.
std::string temp_name(const std::string& name) { return "." + name + "." + std::to_string(::getpid()) + ".neu"; }

// A temporary name left by an upkeep that was cut short: its process has
// ended.
bool stale_temp(const std::string& n) {
  if (n.size() < 6 || n[0] != '.' || n.compare(n.size() - 4, 4, ".neu") != 0) return false;
  const size_t dot = n.rfind('.', n.size() - 5);
  if (dot == std::string::npos || dot == 0 || dot + 1 >= n.size() - 4) return false;
  long pid = 0;
  for (size_t i = dot + 1; i < n.size() - 4; ++i) {
    if (n[i] < '0' || n[i] > '9' || pid > 100000000) return false;
    pid = pid * 10 + (n[i] - '0');
  }
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Puts bytes under a name in one step (a temporary file renamed into its
// place). "" or the reason.
std::string put_file(int dir_fd, const std::string& shown_dir, const std::string& name, const std::string& bytes) {
  const std::string tmp = temp_name(name);
  (void)::unlinkat(dir_fd, tmp.c_str(), 0);
  int fd = ::openat(dir_fd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return shown_dir + "/" + name + " lässt sich nicht schreiben: " + errno_text(errno) + ".";
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::renameat(dir_fd, tmp.c_str(), dir_fd, name.c_str()) != 0) err = errno;
  if (err != 0) {
    (void)::unlinkat(dir_fd, tmp.c_str(), 0);
    return shown_dir + "/" + name + " lässt sich nicht schreiben: " + errno_text(err) + ".";
  }
  return "";
}

// Puts a symbolic link under a name in one step. "" or the reason.
std::string put_link(int dir_fd, const std::string& shown_dir, const std::string& name, const std::string& target) {
  const std::string tmp = temp_name(name);
  (void)::unlinkat(dir_fd, tmp.c_str(), 0);
  if (::symlinkat(target.c_str(), dir_fd, tmp.c_str()) != 0 ||
      ::renameat(dir_fd, tmp.c_str(), dir_fd, name.c_str()) != 0) {
    const int e = errno;
    (void)::unlinkat(dir_fd, tmp.c_str(), 0);
    return shown_dir + "/" + name + " lässt sich nicht anlegen: " + errno_text(e) + ".";
  }
  return "";
}

// What the record of a user's program directory says.
struct Record {
  std::string installed;
  std::string version;
  std::map<std::string, std::string> copies;  // name -> hash of the copy as made
};

bool read_record(int dir_fd, Record* r) {
  std::string text;
  if (!read_small(dir_fd, kRecord, &text)) return false;
  size_t pos = 0;
  bool head = true;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (head) {
      if (line != kRecordHead) return false;
      head = false;
    } else if (line.rfind("installiert ", 0) == 0) {
      r->installed = line.substr(12);
    } else if (line.rfind("version ", 0) == 0) {
      r->version = line.substr(8);
    } else if (line.rfind("kopie ", 0) == 0 && line.size() > 6 + 17) {
      r->copies[line.substr(6 + 17)] = line.substr(6, 16);
    }
  }
  return !head;
}

std::string record_text(const Record& r) {
  std::string t = std::string(kRecordHead) + "\n";
  t += "installiert " + r.installed + "\n";
  t += "version " + r.version + "\n";
  for (const auto& [name, hash] : r.copies) t += "kopie " + hash + " " + name + "\n";
  return t;
}

// The files of the installation that the user may change get copies.
bool user_copy(const std::string& name) {
  if (name == "table.inf") return true;
  if (name.size() > 4) {
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".box";
  }
  return false;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string link_target(int dir_fd, const std::string& name) {
  char buf[PATH_MAX];
  ssize_t n = ::readlinkat(dir_fd, name.c_str(), buf, sizeof buf);
  return n > 0 && static_cast<size_t>(n) < sizeof buf ? std::string(buf, static_cast<size_t>(n)) : "";
}

// A link that this folder's upkeep made: it leads to a file of that name in
// the installation of the record, or it leads nowhere and to a file of that
// name (an installation that has moved).
bool our_link(const std::string& target, const std::string& name, const Record& old) {
  if (target.empty()) return false;
  if (!old.installed.empty() && target == old.installed + "/" + name) return true;
  const size_t slash = target.rfind('/');
  return target[0] == '/' && slash != std::string::npos && target.substr(slash + 1) == name && !exists(target);
}

// One upkeep of the user's folder.
struct Upkeep {
  int own = -1;                 // the user's folder
  std::string shown;            // its path, as messages name it
  std::string installed;        // the installation's folder
  Record old, now;              // the record found, and the one written
  std::set<std::string> names;  // the plain files of the installation
};

// The plain files of the installation; "" or the reason.
std::string installation_names(const std::string& installed, std::set<std::string>* names) {
  DIR* d = ::opendir(installed.c_str());
  if (!d) return "Die Installation " + installed + " lässt sich nicht lesen: " + errno_text(errno) + ".";
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n.empty() || n[0] == '.') continue;
    struct stat st;
    if (::stat((installed + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names->insert(n);
  }
  ::closedir(d);
  return "";
}

// A file the user gets a copy of: a missing copy is made; one the user has
// not changed follows the installation.
std::string renew_copy(Upkeep& u, const std::string& n, bool present, const struct stat& st) {
  std::string fresh;
  if (!read_small(AT_FDCWD, u.installed + "/" + n, &fresh))
    return "Die Installation " + u.installed + " ist unvollständig: " + n + " ist nicht lesbar.";
  const std::string fresh_hash = hex(fnv1a(fresh));
  std::string mine;
  if (!present) {
    if (std::string e = put_file(u.own, u.shown, n, fresh); !e.empty()) return e;
    u.now.copies[n] = fresh_hash;
  } else if (S_ISREG(st.st_mode) && read_small(u.own, n, &mine)) {
    const std::string mine_hash = hex(fnv1a(mine));
    // table.inf is the user's calibration: always kept. A box file the
    // user has not changed follows the installation.
    auto rec = u.old.copies.find(n);
    const bool unchanged = rec != u.old.copies.end() && rec->second == mine_hash;
    if (n != "table.inf" && unchanged && mine_hash != fresh_hash) {
      if (std::string e = put_file(u.own, u.shown, n, fresh); !e.empty()) return e;
      u.now.copies[n] = fresh_hash;
    } else if (unchanged || mine_hash == fresh_hash) {
      u.now.copies[n] = mine_hash;
    }
  }
  return "";
}

// One file of the installation in the user's folder: a copy, or a link to it.
std::string renew(Upkeep& u, const std::string& n) {
  const std::string target = u.installed + "/" + n;
  struct stat st;
  const bool present = ::fstatat(u.own, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!present && errno != ENOENT) return u.shown + "/" + n + ": " + errno_text(errno) + ".";
  if (user_copy(n)) return renew_copy(u, n, present, st);
  if (!present) return put_link(u.own, u.shown, n, target);
  if (S_ISLNK(st.st_mode)) {
    const std::string t = link_target(u.own, n);
    if (t != target && our_link(t, n, u.old)) return put_link(u.own, u.shown, n, target);
  }
  // Anything else in the place of a link is the user's own: it stays.
  return "";
}

// Links to files the installation no longer has go; so do temporary files
// of an upkeep that was cut short.
void sweep(const Upkeep& u) {
  int dup = ::dup(u.own);
  DIR* d = dup >= 0 ? ::fdopendir(dup) : nullptr;
  if (!d && dup >= 0) ::close(dup);
  std::vector<std::string> gone;
  while (d) {
    const dirent* e = ::readdir(d);
    if (!e) break;
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st;
    if (::fstatat(u.own, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if ((S_ISLNK(st.st_mode) || S_ISREG(st.st_mode)) && stale_temp(n)) {
      gone.push_back(n);
    } else if (S_ISLNK(st.st_mode) && !u.names.count(n)) {
      const std::string t = link_target(u.own, n);
      if (t == u.installed + "/" + n || our_link(t, n, u.old)) gone.push_back(n);
    }
  }
  if (d) ::closedir(d);
  for (const std::string& n : gone) (void)::unlinkat(u.own, n.c_str(), 0);
}

}  // namespace

std::string location() {
  std::string xdg = without_trailing_slashes(::getenv("XDG_DATA_HOME") ? ::getenv("XDG_DATA_HOME") : "");
  if (!xdg.empty() && xdg[0] == '/') return (xdg == "/" ? "" : xdg) + "/" + kFolder;
  std::string home = ::getenv("HOME") ? ::getenv("HOME") : "";
  if (home.empty() || home[0] != '/') {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw && pw->pw_dir ? pw->pw_dir : "";
  }
  home = without_trailing_slashes(home);
  if (home.empty() || home[0] != '/') return "";
  return (home == "/" ? "" : home) + "/.local/share/" + kFolder;
}

std::string prepare(const std::string& installed, const std::string& version, std::string* dir) {
  std::string why;
  std::string base = base_folder(&why);
  if (base.empty()) return why;
  if (std::string e = make_parents(base); !e.empty()) return e;
  std::string real_base;
  Fd base_fd(open_base(base, &real_base, &why));
  if (base_fd.fd < 0) return why;
  const std::string shown = (real_base == "/" ? "" : real_base) + "/" + kFolder;
  if (::mkdirat(base_fd.fd, kFolder, 0777) != 0 && errno != EEXIST)
    return "Der Ordner " + shown + " lässt sich nicht anlegen: " + errno_text(errno) + ".";
  Fd own(open_own(base_fd.fd, shown, &why));
  if (own.fd < 0) return why;

  Upkeep u;
  u.own = own.fd;
  u.shown = shown;
  u.installed = installed;
  (void)read_record(own.fd, &u.old);
  u.now.installed = installed;
  u.now.version = version;
  if (std::string e = installation_names(installed, &u.names); !e.empty()) return e;
  for (const std::string& n : u.names)
    if (std::string e = renew(u, n); !e.empty()) return e;
  sweep(u);

  if (std::string e = put_file(own.fd, shown, kRecord, record_text(u.now)); !e.empty()) return e;
  *dir = shown;
  return "";
}

std::string of_installation(const std::string& installed) {
  std::string why;
  std::string base = base_folder(&why);
  if (base.empty()) return "";
  std::string real_base;
  Fd base_fd(open_base(base, &real_base, &why));
  if (base_fd.fd < 0) return "";
  Fd own(open_own(base_fd.fd, "", &why));
  Record r;
  if (own.fd < 0 || !read_record(own.fd, &r) || r.installed != installed) return "";
  return (real_base == "/" ? "" : real_base) + "/" + kFolder;
}

std::string own_folder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string exe(buf, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string exec(const std::string& path, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::string> vars;
  for (char** e = environ; e && *e; ++e) {
    const std::string v = *e;
    bool replaced = false;
    for (const auto& [name, value] : env)
      if (v.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    if (!replaced) vars.push_back(v);
  }
  for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
  envp.push_back(nullptr);
  ::execve(path.c_str(), argv.data(), envp.data());
  return path + " lässt sich nicht starten: " + errno_text(errno) + ".";
}

bool enter(const std::string& dir) { return ::chdir(dir.c_str()) == 0; }

bool on_terminal() { return ::isatty(0) == 1; }

}  // namespace sys::userdir
