// POSIX side of the DOS layer.
#include "platform/dos/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/dos/dos.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/textsplit.h"

extern char** environ;

namespace dos::host {
namespace {

// The exit code of a child that could not run the program, as a shell's
// (the parent learns the reason through the pipe).
constexpr int kExecFailedExit = 127;

int errno_to_dos(int e, int not_found = kFileNotFound) {
  switch (e) {
    case ENOENT:
      return not_found;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kInvalidHandle;
    case ENOSPC:
      return kDiskFull;
    case ENOMEM:
      return kInsufficientMemory;
    case ENOEXEC:
      return kInvalidFormat;
    case ENAMETOOLONG:
      return kPathNotFound;
    default:
      return kAccessDenied;  // EACCES, EPERM, EISDIR, EROFS, ELOOP, ENXIO, ...
  }
}

// Keeps a descriptor only for a regular file, then in blocking mode.
int regular_only(int r, int* fd) {
  struct stat st;
  if (::fstat(r, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(r);
    return kAccessDenied;
  }
  ::fcntl(r, F_SETFL, ::fcntl(r, F_GETFL) & ~O_NONBLOCK);
  *fd = r;
  return kOk;
}

// A path as the host's *at calls take it: a short one as it stands, a
// longer one as the folder that holds its last name, opened a piece at a
// time below the host's limit, and that name.
class At {
 public:
  explicit At(const std::string& path) {
    if (path.size() < kShort) {
      name_ = path;
      ok_ = true;
      return;
    }
    size_t slash = path.rfind('/');
    name_ = path.substr(slash + 1);
    ok_ = open_folder(std::string_view(path).substr(0, slash));
  }
  ~At() {
    if (fd_ >= 0) ::close(fd_);
  }
  At(const At&) = delete;
  At& operator=(const At&) = delete;
  bool ok() const { return ok_; }
  int dir() const { return fd_ >= 0 ? fd_ : AT_FDCWD; }
  const char* name() const { return name_.c_str(); }

 private:
  static constexpr size_t kShort = PATH_MAX - 1;
  int fd_ = -1;
  bool ok_ = false;
  std::string name_;

  bool open_folder(std::string_view dir) {
    fd_ = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t pos = 1;
    while (fd_ >= 0 && pos < dir.size()) {
      size_t end = dir.size();
      if (end - pos > kShort) {
        end = dir.rfind('/', pos + kShort);
        if (end == std::string_view::npos || end <= pos) {
          errno = ENAMETOOLONG;
          return false;
        }
      }
      std::string piece(dir.substr(pos, end - pos));
      int next = ::openat(fd_, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      int e = errno;
      ::close(fd_);
      fd_ = next;
      errno = e;
      pos = end + 1;
    }
    return fd_ >= 0;
  }
};

// Opens a folder for reading its entries or for *at calls in it.
int open_dir(const std::string& path, int flags) {
  At a(path);
  if (!a.ok()) return -1;
  return ::openat(a.dir(), a.name(), flags | O_DIRECTORY | O_CLOEXEC);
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

void fill(int dir, Entry* e) {
  struct stat st;
  *e = Entry{std::move(e->name)};
  if (::fstatat(dir, e->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  e->exists = true;
  if (S_ISLNK(st.st_mode)) {
    e->is_link = true;
    if (::fstatat(dir, e->name.c_str(), &st, 0) != 0) return;
  }
  e->is_dir = S_ISDIR(st.st_mode);
  e->is_file = S_ISREG(st.st_mode);
  e->read_only = read_only(dir, e->name.c_str(), st);
  e->size = e->is_file ? static_cast<uint64_t>(st.st_size) : 0;
}

// Components of a path, in reverse order onto a stack.
void push_parts(std::string_view p, std::vector<std::string>* todo) {
  const std::vector<std::string_view> parts = text::split(p, "/", true);
  for (size_t i = parts.size(); i-- > 0;) todo->emplace_back(parts[i]);
}

}  // namespace

bool list_names(const std::string& path, std::vector<Name>* out) {
  out->clear();
  int fd = open_dir(path, O_RDONLY);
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

bool stat_entries(const std::string& dir, std::vector<Entry>* entries) {
  int fd = open_dir(dir, O_PATH);
  if (fd < 0) return false;
  for (Entry& e : *entries) fill(fd, &e);
  ::close(fd);
  return true;
}

bool stat_entry(const std::string& dir, Entry* e) {
  std::vector<Entry> one{std::move(*e)};
  bool ok = stat_entries(dir, &one);
  *e = std::move(one[0]);
  return ok;
}

bool dir_stamp(const std::string& path, Stamp* stamp) {
  At a(path);
  struct stat st;
  if (!a.ok() || ::fstatat(a.dir(), a.name(), &st, 0) != 0) return false;
  *stamp = Stamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                 st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                 st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
  return true;
}

int64_t now_ns() {
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

Kind kind(const std::string& path) {
  At a(path);
  struct stat st;
  if (!a.ok() || ::fstatat(a.dir(), a.name(), &st, 0) != 0) return Kind::None;
  if (S_ISDIR(st.st_mode)) return Kind::Dir;
  if (S_ISREG(st.st_mode)) return Kind::File;
  return Kind::Other;
}

std::string getcwd() {
  // The host allocates as much as the path needs, also beyond PATH_MAX.
  char* p = ::getcwd(nullptr, 0);
  if (!p) return std::string();
  std::string s = p;
  std::free(p);
  return s;
}

bool cwd_stamp(Stamp* stamp) {
  struct stat st;
  if (::stat(".", &st) != 0) return false;
  *stamp = Stamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), 0, 0};
  return true;
}

int hold_cwd() { return ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC); }

int chdir(const std::string& path) {
  int r;
  if (path.size() < PATH_MAX - 1) {
    r = ::chdir(path.c_str());
  } else {
    int fd = open_dir(path, O_PATH);
    r = fd < 0 ? -1 : ::fchdir(fd);
    int e = errno;
    if (fd >= 0) ::close(fd);
    errno = e;
  }
  return r == 0 ? kOk : errno_to_dos(errno, kPathNotFound);
}

std::string realpath(const std::string& path) {
  std::vector<std::string> done, todo;
  push_parts(path, &todo);
  if (path.empty() || path[0] != '/') {
    std::string cwd = getcwd();
    if (cwd.empty()) return std::string();
    push_parts(cwd, &todo);
  }
  int links = 0;
  while (!todo.empty()) {
    std::string c = std::move(todo.back());
    todo.pop_back();
    if (c == ".") continue;
    if (c == "..") {
      if (!done.empty()) done.pop_back();
      continue;
    }
    std::string at;
    for (const std::string& d : done) at += "/" + d;
    at += "/" + c;
    At a(at);
    struct stat st;
    if (!a.ok() || ::fstatat(a.dir(), a.name(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::string();
    if (S_ISLNK(st.st_mode)) {
      if (++links > 40) return std::string();
      std::string target(PATH_MAX, '\0');
      ssize_t n = ::readlinkat(a.dir(), a.name(), target.data(), target.size());
      if (n <= 0 || static_cast<size_t>(n) >= target.size()) return std::string();
      target.resize(static_cast<size_t>(n));
      if (target[0] == '/') done.clear();
      push_parts(target, &todo);
      continue;
    }
    if (!todo.empty() && !S_ISDIR(st.st_mode)) return std::string();
    done.push_back(std::move(c));
  }
  std::string r;
  for (const std::string& d : done) r += "/" + d;
  return r.empty() ? "/" : r;
}

int open_file(const std::string& path, int mode, int* fd) {
  int flags = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
  At a(path);
  if (!a.ok()) return errno_to_dos(errno, kPathNotFound);
  // Not blocking: a FIFO would wait for its other end here.
  int r = ::openat(a.dir(), a.name(), flags | O_NONBLOCK | O_CLOEXEC);
  if (r < 0) return errno_to_dos(errno);
  return regular_only(r, fd);
}

int create_file(const std::string& path, bool follow, int* fd) {
  At a(path);
  if (!a.ok()) return errno_to_dos(errno, kPathNotFound);
  int flags = O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
  int r = ::openat(a.dir(), a.name(), flags, 0666);
  if (r < 0) return errno_to_dos(errno, kPathNotFound);
  return regular_only(r, fd);
}

int create_new(const std::string& path, int* fd) {
  At a(path);
  if (!a.ok()) return errno_to_dos(errno, kPathNotFound);
  int r = ::openat(a.dir(), a.name(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (r < 0) return errno == EEXIST ? kFileExists : errno_to_dos(errno, kPathNotFound);
  *fd = r;
  return kOk;
}

int read(int fd, void* buf, uint32_t n, uint32_t* got) {
  *got = 0;
  while (*got < n) {
    ssize_t r = ::read(fd, static_cast<char*>(buf) + *got, n - *got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? kInvalidHandle : kReadFault;
    }
    if (r == 0) break;
    *got += static_cast<uint32_t>(r);
  }
  return kOk;
}

int write(int fd, const void* buf, uint32_t n, uint32_t* written) {
  *written = 0;
  while (*written < n) {
    ssize_t r = ::write(fd, static_cast<const char*>(buf) + *written, n - *written);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC) return kOk;  // a full disk: what fitted, as DOS counts it
      return errno == EBADF ? kInvalidHandle : kWriteFault;
    }
    *written += static_cast<uint32_t>(r);
  }
  return kOk;
}

int close(int fd) { return ::close(fd) == 0 ? kOk : kInvalidHandle; }

int lock(int fd) {
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) return errno == EWOULDBLOCK ? kLockViolation : errno == EBADF ? kInvalidHandle : kAccessDenied;
  return kOk;
}

int seek(int fd, int64_t offset, int whence, int64_t* pos) {
  int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd, static_cast<off_t>(offset), w);
  if (r < 0) return errno == EBADF ? kInvalidHandle : kInvalidFunction;
  *pos = r;
  return kOk;
}

int file_size(int fd, int64_t* size) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return kInvalidHandle;
  *size = st.st_size;
  return kOk;
}

int truncate(int fd, int64_t length) {
  if (::ftruncate(fd, static_cast<off_t>(length)) == 0) return kOk;
  return errno == EBADF ? kInvalidHandle : kAccessDenied;
}

int unlink(const std::string& path) {
  At a(path);
  if (!a.ok()) return errno_to_dos(errno, kPathNotFound);
  return ::unlinkat(a.dir(), a.name(), 0) == 0 ? kOk : errno_to_dos(errno);
}

int rename(const std::string& from, const std::string& to) {
  At a(from), b(to);
  if (!a.ok() || !b.ok()) return errno_to_dos(errno, kPathNotFound);
  if (::renameat(a.dir(), a.name(), b.dir(), b.name()) == 0) return kOk;
  return errno == EXDEV ? kNotSameDevice : errno_to_dos(errno);
}

int rename_new(const std::string& from, const std::string& to) {
  At a(from), b(to);
  if (!a.ok() || !b.ok()) return errno_to_dos(errno, kPathNotFound);
  if (::renameat2(a.dir(), a.name(), b.dir(), b.name(), RENAME_NOREPLACE) == 0) return kOk;
  if (errno == EEXIST) return kFileExists;
  if (errno != EINVAL && errno != ENOSYS) return errno == EXDEV ? kNotSameDevice : errno_to_dos(errno);
  // A file system without the refusing rename: a second name that cannot
  // replace anything, then the first one goes.
  if (::linkat(a.dir(), a.name(), b.dir(), b.name(), 0) != 0)
    return errno == EEXIST ? kFileExists : errno == EXDEV ? kNotSameDevice : errno_to_dos(errno);
  ::unlinkat(a.dir(), a.name(), 0);
  return kOk;
}

int make_dir(const std::string& path) {
  At a(path);
  if (!a.ok()) return errno_to_dos(errno, kPathNotFound);
  return ::mkdirat(a.dir(), a.name(), 0777) == 0 ? kOk : errno_to_dos(errno, kPathNotFound);
}

int copy_exec_mode(const std::string& from, const std::string& to) {
  At a(from), b(to);
  if (!a.ok() || !b.ok()) return errno_to_dos(errno, kPathNotFound);
  struct stat sf, st;
  if (::fstatat(a.dir(), a.name(), &sf, 0) != 0 || ::fstatat(b.dir(), b.name(), &st, 0) != 0)
    return errno_to_dos(errno);
  mode_t mode = (st.st_mode & 07777) | (sf.st_mode & 0111);
  return ::fchmodat(b.dir(), b.name(), mode, 0) == 0 ? kOk : errno_to_dos(errno);
}

bool fs_space(const std::string& path, uint64_t* total, uint64_t* free) {
  int fd = open_dir(path, O_PATH);
  struct statvfs v;
  bool ok = fd >= 0 && ::fstatvfs(fd, &v) == 0;
  if (fd >= 0) ::close(fd);
  if (!ok) return false;
  *total = static_cast<uint64_t>(v.f_blocks) * v.f_frsize;
  *free = static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
  return true;
}

std::string getenv(std::string_view name, bool* set) {
  const char* v = std::getenv(std::string(name).c_str());
  if (set) *set = v != nullptr;
  return v ? std::string(v) : std::string();
}

void set_env(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }

int spawn_wait(const std::string& path, const std::vector<std::string>& args, int* exit_code) {
  // The child tells a failed execve through a pipe that closes on success.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return kInsufficientMemory;
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Ctrl-C while a child runs ends the child, not the program waiting for
  // it, as a break in a DOS child returns to its parent.
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  pid_t pid = ::fork();
  if (pid < 0) {
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    ::close(fds[0]);
    ::close(fds[1]);
    return kInsufficientMemory;
  }
  if (pid == 0) {
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    ::execve(path.c_str(), argv.data(), environ);
    int e = errno;
    ssize_t ignored = ::write(fds[1], &e, sizeof e);
    (void)ignored;
    ::_exit(kExecFailedExit);
  }
  ::close(fds[1]);
  int child_errno = 0;
  ssize_t n;
  do {
    n = ::read(fds[0], &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  if (n == static_cast<ssize_t>(sizeof child_errno)) return errno_to_dos(child_errno);
  if (WIFEXITED(status)) *exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) *exit_code = signal_exit_code(WTERMSIG(status));
  else *exit_code = 0;
  return kOk;
}

long process_id() { return static_cast<long>(::getpid()); }

bool process_running(long id) {
  if (id <= 0 || id > INT_MAX) return false;
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

int open_append(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void write_once(int fd, const char* bytes, size_t n) {
  while (::write(fd, bytes, n) < 0 && errno == EINTR) {
  }
}

int read_input_byte() {
  unsigned char c;
  for (;;) {
    ssize_t r = ::read(0, &c, 1);
    if (r == 1) return c;
    if (r < 0 && errno == EINTR) continue;
    return -1;
  }
}

void report(std::string_view utf8_line) {
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(utf8_line.size()), utf8_line.data());
  std::fflush(stderr);
}

}  // namespace dos::host
