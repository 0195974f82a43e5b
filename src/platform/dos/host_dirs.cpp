// POSIX side of the DOS layer: held folders, the walk below a drive's
// folder, and the calls on the names of held folders.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/dos/dos.h"
#include "platform/dos/host.h"
#include "platform/dos/host_errors.h"
#include "platform/dos/textsplit.h"

namespace dos::host {

Dir::Fd::~Fd() { ::close(fd); }

Dir::Dir(int fd, Chain real) : fd_(fd >= 0 ? std::shared_ptr<const Fd>(new Fd{fd}) : nullptr), real_(std::move(real)) {}

Chain::Chain(const std::vector<std::string>& names) {
  for (const std::string& n : names) *this = plus(n);
}

Chain Chain::plus(std::string name) const {
  Chain c;
  c.last_ = std::make_shared<const Node>(Node{std::move(name), last_, size() + 1});
  return c;
}

Chain Chain::up() const {
  Chain c;
  if (last_) c.last_ = last_->up;
  return c;
}

std::vector<std::string> Chain::names() const {
  std::vector<std::string> out(size());
  size_t i = out.size();
  for (const Node* n = last_.get(); n; n = n->up.get()) out[--i] = n->name;
  return out;
}

namespace {

constexpr int kMaxLinks = 40;  // as the host's own limit of links in one path

// openat2 is tried until the kernel shows it has none (older than 5.6, or
// refused by a sandbox); the walk a name at a time is the same then.
bool g_no_openat2 = false;

// Opens a folder below `from` in one call, where no link is on the way (a
// link makes it fail, and the walk a name at a time takes over): the
// errno, 0 on success.
int open_beneath(int from, const std::string& rel, int* out) {
  struct open_how how;
  std::memset(&how, 0, sizeof how);
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_SYMLINKS;
  long r;
  do {
    r = ::syscall(SYS_openat2, from, rel.c_str(), &how, sizeof how);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return errno;
  *out = static_cast<int>(r);
  return 0;
}

// The rest of a host path below a folder ("" for the folder itself); false
// when the path does not lie below it.
bool below(const std::string& folder, const std::string& path, std::string* rest) {
  if (folder == "/") {
    *rest = path;
    return true;
  }
  if (path.compare(0, folder.size(), folder) != 0) return false;
  if (path.size() == folder.size()) {
    rest->clear();
    return true;
  }
  if (path[folder.size()] != '/') return false;
  *rest = path.substr(folder.size());
  return true;
}

void push_reversed(const std::vector<std::string>& names, std::vector<std::string>* todo) {
  for (size_t i = names.size(); i-- > 0;) todo->push_back(names[i]);
}

std::vector<std::string> split_names(std::string_view path) {
  std::vector<std::string> out;
  for (std::string_view part : text::split(path, "/", true)) out.emplace_back(part);
  return out;
}

// Where a symbolic link leads: the names of its target, from the root when
// *from_root is set, else from the link's folder. An absolute target counts
// below the drive's folder as spelt, or else by its real path; false when it
// lies outside the drive's folder (or its text cannot be read).
bool link_names(const Root& root, int dir_fd, const char* name, std::vector<std::string>* names, bool* from_root) {
  std::string t(PATH_MAX, '\0');
  ssize_t n = ::readlinkat(dir_fd, name, t.data(), t.size());
  if (n <= 0 || static_cast<size_t>(n) >= t.size()) return false;
  t.resize(static_cast<size_t>(n));
  *from_root = t[0] == '/';
  if (!*from_root) {
    *names = split_names(t);
    return true;
  }
  std::string rest;
  if (!below(root.path, t, &rest)) {
    // A name computation only: what is reached goes through the walk below
    // the root again, so a tree that changes meanwhile leads nowhere else.
    const std::string real = realpath(t);
    if (real.empty() || !below(root.path, real, &rest)) return false;
  }
  *names = split_names(rest);
  return true;
}

bool plain_names(const std::vector<std::string>& names) {
  for (const std::string& n : names)
    if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos) return false;
  return true;
}

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : "/") + n;
  return s;
}

bool read_only(int dir, const char* name, const struct stat& st) {
  // Read-only: nobody may write it, or this user may not (even root
  // honours the first, as DOS honours the attribute).
  if ((st.st_mode & 0222) == 0) return true;
  uid_t me = ::geteuid();
  if (me == 0) return false;
  if (me == st.st_uid) return (st.st_mode & 0200) == 0;
  return ::faccessat(dir, name, W_OK, 0) != 0 && errno == EACCES;
}

// The answer of walk_beneath when the walk goes a name at a time instead.
constexpr int kByName = -1;

// The folder below `from` in one call, where no link is on the way: kOk, a
// DOS error, or kByName (a link on the way, the tree changed, or no
// openat2).
int walk_beneath(const Dir& from, const std::vector<std::string>& names, Dir* out) {
  int fd = -1;
  int err = open_beneath(from.fd(), joined(names), &fd);
  if (err == 0) {
    Chain real = from.real();
    for (const std::string& n : names) real = real.plus(n);
    *out = Dir(fd, std::move(real));
    return kOk;
  }
  if (err == ENOSYS || err == EINVAL || err == E2BIG || err == EPERM) g_no_openat2 = true;
  else if (err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG) return kPathNotFound;
  else if (err == EACCES || err == EMFILE || err == ENFILE || err == ENOMEM) return errno_to_dos(err, kPathNotFound);
  // ELOOP (a link on the way), EXDEV, EAGAIN (the tree changed): a name
  // at a time.
  return kByName;
}

// The walk a name at a time: the folder reached, held here or not, its real
// names below the drive's folder, and the names still to go (the next last).
class Walk {
 public:
  Walk(const Root& root, const Dir& from) : root_(root), base_(&from), cur_(from.fd()), real_(from.real()) {}
  ~Walk() { release(); }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  std::vector<std::string> todo;

  // "..": the folder above, found again from the drive's folder by its real
  // names, so that a held folder that somebody moved out has no way back in.
  int up() {
    if (real_.empty()) return kPathNotFound;  // above the drive's folder
    const std::vector<std::string> up = real_.up().names();
    restart();
    push_reversed(up, &todo);
    return kOk;
  }

  // One name: a folder is entered, a link followed (its names go first).
  int enter(const std::string& c) {
    int fd = ::openat(cur_, c.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      int e = errno;
      if (fd >= 0) ::close(fd);
      return e == EACCES || e == EMFILE || e == ENFILE || e == ENOMEM ? errno_to_dos(e, kPathNotFound) : kPathNotFound;
    }
    if (S_ISDIR(st.st_mode)) {
      release();
      cur_ = fd;
      own_ = true;
      real_ = real_.plus(c);
      return kOk;
    }
    bool from_root = false;
    std::vector<std::string> target;
    const bool link =
        S_ISLNK(st.st_mode) && ++links_ <= kMaxLinks && link_names(root_, cur_, c.c_str(), &target, &from_root);
    ::close(fd);
    if (!link) return kPathNotFound;
    if (from_root) restart();
    push_reversed(target, &todo);
    return kOk;
  }

  // The folder reached, handed over.
  void reached(Dir* out) {
    if (own_) {
      *out = Dir(cur_, std::move(real_));
      own_ = false;
    } else {
      *out = *base_;
    }
  }

 private:
  void release() {
    if (own_) ::close(cur_);
    own_ = false;
  }
  void restart() {  // from the drive's folder
    release();
    base_ = &root_.dir;
    cur_ = root_.dir.fd();
    real_ = Chain();
  }

  const Root& root_;
  const Dir* base_;  // the folder reached while none is held here
  int cur_;
  bool own_ = false;
  Chain real_;
  int links_ = 0;
};

}  // namespace

bool open_root(const std::string& path, Root* root) {
  int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  root->path = path;
  root->dir = Dir(fd, {});
  return fd >= 0;
}

int walk(const Root& root, const Dir& from, const std::vector<std::string>& names, Dir* out) {
  if (!from.ok() || !root.dir.ok()) return kPathNotFound;
  if (names.empty()) {
    *out = from;
    return kOk;
  }
  if (!g_no_openat2 && plain_names(names)) {
    int e = walk_beneath(from, names, out);
    if (e != kByName) return e;
  }
  Walk w(root, from);
  push_reversed(names, &w.todo);
  while (!w.todo.empty()) {
    const std::string c = std::move(w.todo.back());
    w.todo.pop_back();
    if (c.empty() || c == ".") continue;
    if (int e = c == ".." ? w.up() : w.enter(c); e != kOk) return e;
  }
  w.reached(out);
  return kOk;
}

bool list_names(const Dir& dir, std::vector<Name>* out) {
  out->clear();
  if (!dir.ok()) return false;
  int fd = ::openat(dir.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return false;
  }
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    Name n{e->d_name, e->d_type == DT_LNK};
    if (e->d_type == DT_UNKNOWN) {
      struct stat st;
      n.link = ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    }
    out->push_back(std::move(n));
  }
  ::closedir(d);
  std::sort(out->begin(), out->end(), [](const Name& a, const Name& b) { return a.name < b.name; });
  return true;
}

bool stat_entry(const Root& root, const Dir& dir, Entry* e, Place* at) {
  *e = Entry{std::move(e->name)};
  if (!dir.ok()) return false;
  struct stat st;
  if (::fstatat(dir.fd(), e->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
  e->exists = true;
  Place p{dir, e->name};
  for (int links = 0; S_ISLNK(st.st_mode);) {
    e->is_link = true;
    bool from_root = false;
    std::vector<std::string> names;
    if (++links > kMaxLinks || !link_names(root, p.dir.fd(), p.name.c_str(), &names, &from_root)) return true;
    std::string last = names.empty() ? std::string(".") : names.back();
    if (last == "." || last == "..") {
      // A link to a folder by "." or "..": the folder itself.
      Dir d;
      if (walk(root, from_root ? root.dir : p.dir, names, &d) != kOk || ::fstat(d.fd(), &st) != 0) return true;
      p = {d, "."};
      break;
    }
    names.pop_back();
    Dir d;
    if (walk(root, from_root ? root.dir : p.dir, names, &d) != kOk) return true;
    if (::fstatat(d.fd(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;  // leads nowhere
    p = {d, last};
  }
  e->seen = true;
  e->is_dir = S_ISDIR(st.st_mode);
  e->is_file = S_ISREG(st.st_mode);
  e->read_only = read_only(p.dir.fd(), p.name.c_str(), st);
  e->size = e->is_file ? static_cast<uint64_t>(st.st_size) : 0;
  e->dev = static_cast<uint64_t>(st.st_dev);
  e->ino = static_cast<uint64_t>(st.st_ino);
  if (at) *at = std::move(p);
  return true;
}

bool stat_entries(const Root& root, const Dir& dir, std::vector<Entry>* entries) {
  if (!dir.ok()) return false;
  for (Entry& e : *entries)
    if (!stat_entry(root, dir, &e)) return false;
  return true;
}

bool dir_stamp(const Dir& dir, Stamp* stamp) {
  struct stat st;
  if (!dir.ok() || ::fstat(dir.fd(), &st) != 0) return false;
  *stamp = Stamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                 st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                 st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
  return true;
}

Dir hold_cwd(Chain real) { return Dir(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC), std::move(real)); }

int chdir(const Dir& dir) {
  if (!dir.ok()) return kPathNotFound;
  return ::fchdir(dir.fd()) == 0 ? kOk : errno_to_dos(errno, kPathNotFound);
}

int open_file(const Place& at, int mode, int* fd) {
  int flags = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
  // Not blocking: a FIFO would wait for its other end here.
  int r = ::openat(at.dir.fd(), at.name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (r < 0) return errno_to_dos(errno);
  return regular_only(r, fd);
}

int create_file(const Place& at, int* fd) {
  int r =
      ::openat(at.dir.fd(), at.name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (r < 0) return errno_to_dos(errno, kPathNotFound);
  return regular_only(r, fd);
}

int create_new(const Place& at, int* fd) {
  int r = ::openat(at.dir.fd(), at.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (r < 0) return errno == EEXIST ? kFileExists : errno_to_dos(errno, kPathNotFound);
  *fd = r;
  return kOk;
}

namespace {
bool g_unnamed = true;
}  // namespace

void use_unnamed_files(bool use) { g_unnamed = use; }

int create_unnamed(const Dir& dir, int* fd) {
  if (!g_unnamed) return kInvalidFunction;
  int r = ::openat(dir.fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (r >= 0) {
    *fd = r;
    return kOk;
  }
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT) return kInvalidFunction;
  return errno_to_dos(errno, kPathNotFound);
}

namespace {

constexpr const char* kMarkAttr = "user.zevanort.run";

std::string first_line(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string host_name() {
  char name[256] = {};
  return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

// The start of a process in clock ticks since the host's boot (field 22 of
// /proc/PID/stat, after the name in parentheses); "" when it is not there.
std::string process_start(long pid) {
  const std::string stat = first_line(("/proc/" + std::to_string(pid) + "/stat").c_str());
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return "";
  std::istringstream fields(stat.substr(close + 1));
  std::string f;
  for (int i = 3; i <= 22 && fields >> f; ++i) {
    if (i == 22) return f;
  }
  return "";
}

// This run's mark: host, boot, process, start (made anew in a copy of the
// program, a process of its own).
const std::string& own_mark() {
  static std::string mark;
  static pid_t of = 0;
  if (of != ::getpid()) {
    of = ::getpid();
    const std::string boot = first_line("/proc/sys/kernel/random/boot_id"), start = process_start(of);
    mark = boot.empty() || start.empty() ? std::string()
                                         : host_name() + " " + boot + " " + std::to_string(of) + " " + start;
  }
  return mark;
}

}  // namespace

bool mark_temp(int fd) {
  const std::string& mark = own_mark();
  return !mark.empty() && ::fsetxattr(fd, kMarkAttr, mark.data(), mark.size(), 0) == 0;
}

bool left_by_ended_run(const Place& at, uint64_t* dev, uint64_t* ino) {
  int fd = ::openat(at.dir.fd(), at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  char buf[512];
  ssize_t n = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fgetxattr(fd, kMarkAttr, buf, sizeof buf - 1) : -1;
  ::close(fd);
  if (n <= 0) return false;
  std::istringstream mark(std::string(buf, static_cast<size_t>(n)));
  std::string host, boot, start;
  long pid = 0;
  if (!(mark >> host >> boot >> pid >> start) || host != host_name()) return false;
  if (boot == first_line("/proc/sys/kernel/random/boot_id")) {
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {
      // A process of that number runs: the run goes on, unless its start
      // shows another process (one whose start cannot be read counts as
      // the run's).
      const std::string now = process_start(pid);
      if (now.empty() || now == start) return false;
    }
  }
  *dev = static_cast<uint64_t>(st.st_dev);
  *ino = static_cast<uint64_t>(st.st_ino);
  return true;
}

int link_file(int fd, const Place& at) {
  if (::linkat(fd, "", at.dir.fd(), at.name.c_str(), AT_EMPTY_PATH) == 0) return kOk;
  if (errno == EEXIST) return kFileExists;
  // Without the right to link a descriptor as it stands, by its name in
  // /proc, as the host's manual has it.
  char proc[40];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, proc, at.dir.fd(), at.name.c_str(), AT_SYMLINK_FOLLOW) == 0) return kOk;
  return errno == EEXIST ? kFileExists : errno_to_dos(errno, kPathNotFound);
}

int unlink(const Place& at) { return ::unlinkat(at.dir.fd(), at.name.c_str(), 0) == 0 ? kOk : errno_to_dos(errno); }

int unlink_if(int dir_fd, const char* name, uint64_t dev, uint64_t ino) {
  struct stat st;
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return kFileNotFound;
  if (static_cast<uint64_t>(st.st_dev) != dev || static_cast<uint64_t>(st.st_ino) != ino) return kAccessDenied;
  return ::unlinkat(dir_fd, name, 0) == 0 ? kOk : kAccessDenied;
}

int rename(const Place& from, const Place& to) {
  if (::renameat(from.dir.fd(), from.name.c_str(), to.dir.fd(), to.name.c_str()) == 0) return kOk;
  return errno == EXDEV ? kNotSameDevice : errno_to_dos(errno);
}

int rename_new(const Place& from, const Place& to) {
  const int a = from.dir.fd(), b = to.dir.fd();
  if (::renameat2(a, from.name.c_str(), b, to.name.c_str(), RENAME_NOREPLACE) == 0) return kOk;
  if (errno == EEXIST) return kFileExists;
  if (errno != EINVAL && errno != ENOSYS) return errno == EXDEV ? kNotSameDevice : errno_to_dos(errno);
  // A file system without the refusing rename: a second name that cannot
  // replace anything, then the first one goes.
  if (::linkat(a, from.name.c_str(), b, to.name.c_str(), 0) != 0)
    return errno == EEXIST ? kFileExists : errno == EXDEV ? kNotSameDevice : errno_to_dos(errno);
  ::unlinkat(a, from.name.c_str(), 0);
  return kOk;
}

int make_dir(const Place& at) {
  return ::mkdirat(at.dir.fd(), at.name.c_str(), 0777) == 0 ? kOk : errno_to_dos(errno, kPathNotFound);
}

int copy_exec_mode(const Place& from, int to_fd) {
  struct stat sf, st;
  if (::fstatat(from.dir.fd(), from.name.c_str(), &sf, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(to_fd, &st) != 0)
    return errno_to_dos(errno);
  mode_t mode = (st.st_mode & 07777) | (sf.st_mode & 0111);
  return ::fchmod(to_fd, mode) == 0 ? kOk : errno_to_dos(errno);
}

bool fs_space(const Dir& dir, uint64_t* total, uint64_t* free) {
  struct statvfs v;
  if (!dir.ok() || ::fstatvfs(dir.fd(), &v) != 0) return false;
  *total = static_cast<uint64_t>(v.f_blocks) * v.f_frsize;
  *free = static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
  return true;
}

int open_ledger(const Dir& dir, const char* name, bool make) {
  if (!dir.ok()) return -1;
  int fd;
  do {
    fd = ::openat(dir.fd(), name, O_RDWR | (make ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  int kept = -1;
  return regular_only(fd, &kept) == kOk ? kept : -1;
}

bool lock_wait(int fd) {
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
}

void unlock(int fd) { ::flock(fd, LOCK_UN); }

int write_at(int fd, const void* buf, uint32_t n, int64_t pos) {
  uint32_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd, static_cast<const char*>(buf) + done, n - done, static_cast<off_t>(pos + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno == ENOSPC ? kDiskFull : kWriteFault;
    }
    done += static_cast<uint32_t>(r);
  }
  return kOk;
}

}  // namespace dos::host
