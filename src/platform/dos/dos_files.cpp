// File handles: INT 21h 3Ch to 42h, 41h and 4400h/4401h on host files.
#include <climits>
#include <set>

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/host.h"

namespace dos {
namespace {

std::set<int> g_open;  // handles this program opened, closed by reset()

// The error of a path that did not resolve, as the file functions give it:
// a drive that does not exist counts as a path that names nothing.
int path_error(int e) { return e == kInvalidDrive ? kPathNotFound : e; }

int32_t cap32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

}  // namespace

// 3Dh: opens an existing file. A folder or a read-only file opened for
// writing answers 5 (access denied), as DOS does; a missing name 2, a
// missing folder on the way 3.
int open(std::string_view name, OpenMode mode, Handle* h) {
  drives::Path p;
  if (int e = drives::resolve(name, &p)) return path_error(e);
  if (!p.has_last) return kAccessDenied;
  if (!p.found) return kFileNotFound;
  if (p.entry.is_dir) return kAccessDenied;
  if (p.entry.read_only && mode != OpenMode::Read) return kAccessDenied;
  int fd;
  if (int e = host::open_file(p.host_file(), static_cast<int>(mode), &fd)) return e;
  g_open.insert(fd);
  *h = fd;
  return kOk;
}

// 3Ch: creates a file or truncates the existing one of that DOS name. A new
// host file takes the name as the program spelt it, cut to 8.3 as DOS cuts
// it. A name DOS refuses answers 3, a folder or read-only file 5.
int create(std::string_view name, Handle* h) {
  drives::Path p;
  if (int e = drives::resolve(name, &p)) return path_error(e);
  if (!p.has_last || !p.last_valid) return kPathNotFound;
  if (p.found && (p.entry.is_dir || p.entry.read_only)) return kAccessDenied;
  int fd;
  if (int e = host::create_file(p.host_file(), &fd)) return e;
  g_open.insert(fd);
  *h = fd;
  return kOk;
}

// 3Fh / 40h: a short count at the end of a file is no error.
int read(Handle h, void* buf, uint32_t n, uint32_t* got) { return host::read(h, buf, n, got); }
int write(Handle h, const void* buf, uint32_t n, uint32_t* written) { return host::write(h, buf, n, written); }

// 3Eh.
int close(Handle h) {
  g_open.erase(h);
  return host::close(h);
}

// 42h: the new position is capped at 2147483647 (DOS answers 32 bits).
int seek(Handle h, int32_t offset, int whence, int32_t* new_pos) {
  int64_t pos;
  if (int e = host::seek(h, offset, whence, &pos)) return e;
  if (new_pos) *new_pos = cap32(pos);
  return kOk;
}

// Length by 42h to the end and back; read from the host without moving.
int file_length(Handle h, int32_t* length) {
  int64_t size;
  if (int e = host::file_size(h, &size)) return e;
  *length = cap32(size);
  return kOk;
}

// 41h: a folder or a read-only file answers 5, as DOS refuses both.
int erase(std::string_view name) {
  drives::Path p;
  if (int e = drives::resolve(name, &p)) return path_error(e);
  if (!p.has_last || !p.found) return kFileNotFound;
  if (p.entry.is_dir || p.entry.read_only) return kAccessDenied;
  return host::unlink(p.host_file());
}

// 56h with replacement: the source must be a file; the target may be a new
// name or an existing file, never a folder or a read-only file.
int replace(std::string_view from, std::string_view to) {
  drives::Path src, dst;
  if (int e = drives::resolve(from, &src)) return path_error(e);
  if (!src.has_last || !src.found) return kFileNotFound;
  if (src.entry.is_dir) return kAccessDenied;
  if (int e = drives::resolve(to, &dst)) return path_error(e);
  if (!dst.has_last || !dst.last_valid) return kPathNotFound;
  if (dst.found && (dst.entry.is_dir || dst.entry.read_only)) return kAccessDenied;
  return host::rename(src.host_file(), dst.host_file());
}

// 4400h: a disk file (bit 7 clear). Host files have no cooked mode, so 4401h
// succeeds and changes nothing.
int get_device_info(Handle h, uint16_t* info) {
  int64_t size;
  if (host::file_size(h, &size) != kOk) return kInvalidHandle;
  *info = 0;
  return kOk;
}

int set_device_info(Handle h, uint16_t) {
  int64_t size;
  return host::file_size(h, &size) == kOk ? kOk : kInvalidHandle;
}

void files_reset() {
  for (int fd : g_open) host::close(fd);
  g_open.clear();
}

}  // namespace dos
