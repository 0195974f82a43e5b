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
#include "platform/dos/host_errors.h"
#include "platform/dos/textsplit.h"

extern char** environ;

namespace dos::host {

// The exit code of a child that could not run the program, as a shell's
// (the parent learns the reason through the pipe).
constexpr int kExecFailedExit = 127;

int errno_to_dos(int e, int not_found) {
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

namespace {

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

// Components of a path, in reverse order onto a stack.
void push_parts(std::string_view p, std::vector<std::string>* todo) {
  const std::vector<std::string_view> parts = text::split(p, "/", true);
  for (size_t i = parts.size(); i-- > 0;) todo->emplace_back(parts[i]);
}

}  // namespace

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

int read_at(int fd, void* buf, uint32_t n, int64_t pos, uint32_t* got) {
  *got = 0;
  while (*got < n) {
    ssize_t r = ::pread(fd, static_cast<char*>(buf) + *got, n - *got, static_cast<off_t>(pos + *got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? kInvalidHandle : kReadFault;
    }
    if (r == 0) break;
    *got += static_cast<uint32_t>(r);
  }
  return kOk;
}

bool file_id(int fd, uint64_t* dev, uint64_t* ino) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  *dev = static_cast<uint64_t>(st.st_dev);
  *ino = static_cast<uint64_t>(st.st_ino);
  return true;
}

int truncate(int fd, int64_t length) {
  if (::ftruncate(fd, static_cast<off_t>(length)) == 0) return kOk;
  return errno == EBADF ? kInvalidHandle : kAccessDenied;
}

std::string getenv(std::string_view name, bool* set) {
  const char* v = std::getenv(std::string(name).c_str());
  if (set) *set = v != nullptr;
  return v ? std::string(v) : std::string();
}

void set_env(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }

namespace {

// Ctrl-C while a child runs ends the child, not the program waiting for
// it, as a break in a DOS child returns to its parent. Kept while this
// lives; the child puts the old handling back itself.
class BreaksIgnored {
 public:
  BreaksIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int_);
    ::sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~BreaksIgnored() { restore(); }
  BreaksIgnored(const BreaksIgnored&) = delete;
  BreaksIgnored& operator=(const BreaksIgnored&) = delete;

  void restore() const {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGQUIT, &old_quit_, nullptr);
  }

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

// In the child: the file the caller found, in its held folder, never
// through a link. A failed exec is told through `report`.
[[noreturn]] void exec_child(const Place& program, char* const* argv, int report) {
  const int dir = program.dir.fd();
  const char* name = program.name.c_str();
  ::execveat(dir, name, argv, environ, AT_SYMLINK_NOFOLLOW);
  if (errno == ENOENT) {
    // A script: its interpreter opens it by the folder's descriptor, which
    // must then outlive the exec.
    const int open_dir = ::fcntl(dir, F_DUPFD, 3);
    if (open_dir >= 0) ::execveat(open_dir, name, argv, environ, AT_SYMLINK_NOFOLLOW);
    else errno = ENOENT;
  }
  int e = errno;
  ssize_t ignored = ::write(report, &e, sizeof e);
  (void)ignored;
  ::_exit(kExecFailedExit);
}

}  // namespace

int spawn_wait(const Place& program, const std::vector<std::string>& args, int* exit_code) {
  // The child tells a failed execve through a pipe that closes on success.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return kInsufficientMemory;
  std::fflush(stdout);
  std::fflush(stderr);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  BreaksIgnored breaks;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return kInsufficientMemory;
  }
  if (pid == 0) {
    breaks.restore();
    exec_child(program, argv.data(), fds[1]);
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
