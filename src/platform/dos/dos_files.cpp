// File handles on host files. A first version: names are resolved in the
// host's working directory, each path element matched without regard to case.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"

namespace dos {
namespace {

int errno_to_dos(int e) {
  switch (e) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOSPC: return kDiskFull;
    default: return kAccessDenied;
  }
}

// Finds the host entry of one name in a host folder without regard to case.
bool match_in_dir(const std::string& dir, const std::string& dos_name, std::string* host_name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    std::string n = cp437::from_utf8(e->d_name);
    if (strcasecmp(n.c_str(), dos_name.c_str()) == 0) {
      *host_name = e->d_name;
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

// Host path of a DOS name: each element found without regard to case; a last
// element that does not exist keeps the program's spelling.
int host_path(std::string_view name, std::string* out, bool* exists) {
  std::string n(name);
  if (n.size() >= 2 && n[1] == ':') n.erase(0, 2);
  for (char& c : n)
    if (c == '\\') c = '/';
  std::string path = (!n.empty() && n[0] == '/') ? "/" : "";
  size_t pos = path.size();
  *exists = true;
  while (pos <= n.size()) {
    size_t next = n.find('/', pos);
    bool last = next == std::string::npos;
    std::string elem = n.substr(pos, last ? std::string::npos : next - pos);
    pos = last ? n.size() + 1 : next + 1;
    if (elem.empty()) continue;
    std::string host;
    std::string dir = path.empty() ? "." : path;
    if (elem == "." || elem == "..") {
      host = elem;
    } else if (!match_in_dir(dir, elem, &host)) {
      if (!last) return kPathNotFound;
      host = cp437::to_utf8(elem);
      *exists = false;
    }
    if (!path.empty() && path.back() != '/') path += '/';
    path += host;
  }
  if (path.empty()) return kFileNotFound;
  *out = path;
  return kOk;
}

}  // namespace

int open(std::string_view name, OpenMode mode, Handle* h) {
  std::string p;
  bool exists;
  if (int e = host_path(name, &p, &exists)) return e;
  if (!exists) return kFileNotFound;
  struct stat st;
  if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kAccessDenied;
  int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
  int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return errno_to_dos(errno);
  *h = fd;
  return kOk;
}

int create(std::string_view name, Handle* h) {
  std::string p;
  bool exists;
  if (int e = host_path(name, &p, &exists)) return e;
  int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno_to_dos(errno);
  *h = fd;
  return kOk;
}

int read(Handle h, void* buf, uint32_t n, uint32_t* got) {
  *got = 0;
  while (*got < n) {
    ssize_t r = ::read(h, static_cast<char*>(buf) + *got, n - *got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? kInvalidHandle : kReadFault;
    }
    if (r == 0) break;
    *got += static_cast<uint32_t>(r);
  }
  return kOk;
}

int write(Handle h, const void* buf, uint32_t n, uint32_t* written) {
  *written = 0;
  while (*written < n) {
    ssize_t r = ::write(h, static_cast<const char*>(buf) + *written, n - *written);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? kInvalidHandle : errno == ENOSPC ? kDiskFull : kWriteFault;
    }
    *written += static_cast<uint32_t>(r);
  }
  return kOk;
}

int close(Handle h) { return ::close(h) == 0 ? kOk : kInvalidHandle; }

int seek(Handle h, int32_t offset, int whence, int32_t* new_pos) {
  off_t r = ::lseek(h, offset, whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END);
  if (r < 0) return errno == EBADF ? kInvalidHandle : kInvalidFunction;
  if (new_pos) *new_pos = r > INT32_MAX ? INT32_MAX : static_cast<int32_t>(r);
  return kOk;
}

int file_length(Handle h, int32_t* length) {
  struct stat st;
  if (::fstat(h, &st) != 0) return kInvalidHandle;
  *length = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
  return kOk;
}

int erase(std::string_view name) {
  std::string p;
  bool exists;
  if (int e = host_path(name, &p, &exists)) return e;
  if (!exists) return kFileNotFound;
  struct stat st;
  if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kAccessDenied;
  if (::unlink(p.c_str()) != 0) return errno_to_dos(errno);
  return kOk;
}

int get_device_info(Handle h, uint16_t* info) {
  struct stat st;
  if (::fstat(h, &st) != 0) return kInvalidHandle;
  *info = 0;  // a disk file on drive A, not a device
  return kOk;
}

int set_device_info(Handle h, uint16_t) {
  struct stat st;
  if (::fstat(h, &st) != 0) return kInvalidHandle;
  return kOk;
}

int32_t disk_free(uint8_t drive) {
  if (drive != 0 && drive != 3) return -1;
  struct statvfs v;
  if (::statvfs(".", &v) != 0) return -1;
  unsigned long long b = static_cast<unsigned long long>(v.f_bavail) * v.f_frsize;
  return b > INT32_MAX ? INT32_MAX : static_cast<int32_t>(b);
}

int32_t disk_size(uint8_t drive) {
  if (drive != 0 && drive != 3) return -1;
  struct statvfs v;
  if (::statvfs(".", &v) != 0) return -1;
  unsigned long long b = static_cast<unsigned long long>(v.f_blocks) * v.f_frsize;
  return b > INT32_MAX ? INT32_MAX : static_cast<int32_t>(b);
}

}  // namespace dos
