// File handles: INT 21h 3Ch to 42h, 41h, 56h and 4400h/4401h on host files.
#include <algorithm>
#include <climits>
#include <map>

#include "platform/dos/calls.h"
#include "platform/dos/disk.h"
#include "platform/dos/dos.h"
#include "platform/dos/handles.h"
#include "platform/dos/host.h"
#include "platform/dos/mounts.h"

namespace dos::calls {
namespace {

// Handles this program opened (closed by reset()), with the drive each file
// lies on, for the free bytes of an emulated disk.
std::map<int, int> g_open;

// The error of a path that did not resolve, as the file functions give it:
// a drive that does not exist counts as a path that names nothing.
int path_error(int e) { return e == kInvalidDrive ? kPathNotFound : e; }

int32_t cap32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

mounts::Drive* emulated(int n) {
  mounts::Drive& d = mounts::drive(n);
  return d.emulated ? &d : nullptr;
}

// Bytes an erased or truncated file gives back to an emulated disk; never
// more free than the disk holds.
void give_back(int n, uint64_t bytes) {
  if (bytes > 0 && emulated(n)) disk::with_free(n, [&](uint64_t& free) { free += bytes; });
}

// What a found entry frees when its name goes: a symbolic link frees
// nothing, its target stays where it is.
uint64_t held(const mounts::Path& p) { return p.found && p.entry.is_file && !p.entry.is_link ? p.entry.size : 0; }

int keep(int fd, int drive, Handle* h) {
  g_open[fd] = drive;
  *h = fd;
  return kOk;
}

}  // namespace

// 3Dh: opens an existing file. A folder, a read-only file opened for
// writing, or anything that is no plain file (a FIFO, a device) answers 5
// (access denied), without waiting on it; a missing name 2, a missing folder
// on the way 3.
int open(std::string_view name, OpenMode mode, Handle* h) {
  mounts::Path p;
  if (int e = mounts::resolve(name, &p)) return path_error(e);
  if (!p.has_last) return kAccessDenied;
  if (!p.found) return kFileNotFound;
  if (!p.entry.is_file) return kAccessDenied;
  if (p.entry.read_only && mode != OpenMode::Read) return kAccessDenied;
  int fd;
  if (int e = host::open_file(p.at, static_cast<int>(mode), &fd)) return e;
  return keep(fd, p.drive, h);
}

// 3Ch: creates a file or truncates the existing one of that DOS name. A new
// host file takes the name as the program spelt it, cut to 8.3 as DOS cuts
// it. A name DOS refuses answers 3; a folder, a read-only file, anything that
// is no plain file, and a link that leads out of the drive or nowhere 5. The
// bytes of a truncated file go back to an emulated disk.
int create(std::string_view name, Handle* h) {
  mounts::Path p;
  if (int e = mounts::resolve(name, &p)) return path_error(e);
  if (!p.has_last || !p.last_valid) return kPathNotFound;
  if (p.blocked) return kAccessDenied;
  if (p.found && (!p.entry.is_file || p.entry.read_only)) return kAccessDenied;
  int fd;
  if (int e = host::create_file(p.at, &fd)) return e;  // through a link seen: its target
  if (p.found) give_back(p.drive, p.entry.size);       // truncated, also through a link
  else mounts::changed(p.folder);
  return keep(fd, p.drive, h);
}

// 3Fh: a short count at the end of a file is no error.
int read(Handle h, void* buf, uint32_t n, uint32_t* got) { return host::read(h, buf, n, got); }

// 40h: on an emulated disk a file grows only by the bytes still free; a
// write beyond them stores what fits and answers the short count, as DOS
// does on a full disk. Rewriting bytes a file already has costs nothing.
int write(Handle h, const void* buf, uint32_t n, uint32_t* written) {
  auto it = g_open.find(h);
  mounts::Drive* d = it == g_open.end() ? nullptr : emulated(it->second);
  if (!d) return host::write(h, buf, n, written);
  *written = 0;
  int e = kOk;
  // Under the disk's ledger: no other process takes the same bytes meanwhile.
  disk::with_free(it->second, [&](uint64_t& free) {
    int64_t pos, size;
    if ((e = host::seek(h, 0, 1, &pos)) != kOk || (e = host::file_size(h, &size)) != kOk) return;
    int64_t limit = size + static_cast<int64_t>(free);  // the file may reach this end
    uint32_t fits = pos + n <= limit ? n : pos >= limit ? 0 : static_cast<uint32_t>(limit - pos);
    e = fits ? host::write(h, buf, fits, written) : kOk;
    int64_t grown = pos + *written - size;
    if (grown > 0) free -= std::min(free, static_cast<uint64_t>(grown));
  });
  return e;
}

// 40h with CX = 0.
int truncate(Handle h) {
  int64_t pos, size;
  if (int e = host::seek(h, 0, 1, &pos)) return e;
  if (int e = host::file_size(h, &size)) return e;
  if (pos >= size) return kOk;
  if (int e = host::truncate(h, pos)) return e;
  auto it = g_open.find(h);
  if (it != g_open.end()) give_back(it->second, static_cast<uint64_t>(size - pos));
  return kOk;
}

// 5C00h for the whole file.
int lock(Handle h) {
  if (g_open.count(h) == 0) return kInvalidHandle;
  return host::lock(h);
}

// 3Eh: a handle this program did not open answers 6 and nothing is closed.
int close(Handle h) {
  if (g_open.erase(h) == 0) return kInvalidHandle;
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

// 41h: a folder or a read-only file answers 5, as DOS refuses both. The
// bytes of the file go back to an emulated disk.
int erase(std::string_view name) {
  mounts::Path p;
  if (int e = mounts::resolve(name, &p)) return path_error(e);
  if (!p.has_last || !p.found) return kFileNotFound;
  if (p.entry.is_dir || p.entry.read_only) return kAccessDenied;
  if (int e = host::unlink(p.name())) return e;  // a link itself, never its target
  give_back(p.drive, held(p));
  mounts::changed(p.folder);
  return kOk;
}

// 56h with replacement: the source must be a file; the target may be a new
// name or an existing file, never a folder, a read-only file or a link that
// is not seen, and lies on the same drive (else 17, as DOS renames only
// within a drive). The bytes of a replaced target go back to an emulated
// disk; the source's were counted when it was written.
int replace(std::string_view from, std::string_view to) {
  mounts::Path src, dst;
  if (int e = mounts::resolve(from, &src)) return path_error(e);
  if (!src.has_last || !src.found) return kFileNotFound;
  if (src.entry.is_dir) return kAccessDenied;
  if (int e = mounts::resolve(to, &dst)) return path_error(e);
  if (!dst.has_last || !dst.last_valid) return kPathNotFound;
  if (dst.blocked || (dst.found && (dst.entry.is_dir || dst.entry.read_only))) return kAccessDenied;
  if (src.drive != dst.drive) return kNotSameDevice;
  if (int e = host::rename(src.name(), dst.name())) return e;
  give_back(dst.drive, held(dst));
  mounts::changed(src.folder);
  mounts::changed(dst.folder);
  return kOk;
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
  for (const auto& [fd, drive] : g_open) host::close(fd);
  g_open.clear();
}

}  // namespace dos::calls

namespace dos::handles {

Handle adopt(int fd, int drive) {
  Handle h = -1;
  calls::keep(fd, drive, &h);
  return h;
}

void give_back(int drive, uint64_t bytes) { calls::give_back(drive, bytes); }

}  // namespace dos::handles
