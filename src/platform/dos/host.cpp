// POSIX side of the DOS layer.
#include "platform/dos/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos.h"

extern char** environ;

namespace dos::host {
namespace {

int errno_to_dos(int e, int not_found = kFileNotFound) {
  switch (e) {
    case ENOENT: return not_found;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EBADF: return kInvalidHandle;
    case ENOSPC: return kDiskFull;
    case ENOMEM: return kInsufficientMemory;
    case ENOEXEC: return kInvalidFormat;
    default: return kAccessDenied;  // EACCES, EPERM, EISDIR, EROFS, ...
  }
}

}  // namespace

bool list_dir(const std::string& path, std::vector<Entry>* out) {
  out->clear();
  DIR* d = ::opendir(path.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    Entry en;
    en.name = n;
    std::string full = path + (path.back() == '/' ? "" : "/") + n;
    struct stat st;
    if (::stat(full.c_str(), &st) == 0) {
      en.is_dir = S_ISDIR(st.st_mode);
      en.is_file = S_ISREG(st.st_mode);
      // Read-only: nobody may write it, or this user may not (even root
      // honours the first, as DOS honours the attribute).
      en.read_only = (st.st_mode & 0222) == 0 || (::access(full.c_str(), W_OK) != 0 && errno == EACCES);
      en.size = en.is_file ? static_cast<uint64_t>(st.st_size) : 0;
    }
    out->push_back(std::move(en));
  }
  ::closedir(d);
  std::sort(out->begin(), out->end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return true;
}

bool dir_stamp(const std::string& path, std::string* stamp) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  *stamp = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
  return true;
}

Kind kind(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Kind::None;
  if (S_ISDIR(st.st_mode)) return Kind::Dir;
  if (S_ISREG(st.st_mode)) return Kind::File;
  return Kind::Other;
}

std::string getcwd() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return std::string();
  return buf;
}

bool chdir(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string realpath(const std::string& path) {
  char* r = ::realpath(path.c_str(), nullptr);
  if (!r) return std::string();
  std::string s = r;
  std::free(r);
  return s;
}

int open_file(const std::string& path, int mode, int* fd) {
  int flags = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
  int r = ::open(path.c_str(), flags | O_CLOEXEC);
  if (r < 0) return errno_to_dos(errno);
  *fd = r;
  return kOk;
}

int create_file(const std::string& path, int* fd) {
  int r = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (r < 0) return errno_to_dos(errno, kPathNotFound);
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
      return errno == EBADF ? kInvalidHandle : errno == ENOSPC ? kDiskFull : kWriteFault;
    }
    *written += static_cast<uint32_t>(r);
  }
  return kOk;
}

int close(int fd) { return ::close(fd) == 0 ? kOk : kInvalidHandle; }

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

int unlink(const std::string& path) { return ::unlink(path.c_str()) == 0 ? kOk : errno_to_dos(errno); }

int rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return kOk;
  return errno == EXDEV ? kNotSameDevice : errno_to_dos(errno);
}

bool fs_space(const std::string& path, uint64_t* total, uint64_t* free) {
  struct statvfs v;
  if (::statvfs(path.c_str(), &v) != 0) return false;
  *total = static_cast<uint64_t>(v.f_blocks) * v.f_frsize;
  *free = static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
  return true;
}

std::string getenv(std::string_view name, bool* set) {
  const char* v = std::getenv(std::string(name).c_str());
  if (set) *set = v != nullptr;
  return v ? std::string(v) : std::string();
}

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
  struct sigaction ignore {}, old_int {}, old_quit {};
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
    ::_exit(127);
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
  else if (WIFSIGNALED(status)) *exit_code = 128 + WTERMSIG(status);
  else *exit_code = 0;
  return kOk;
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
