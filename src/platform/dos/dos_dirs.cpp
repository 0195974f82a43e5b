// Folders and names: INT 21h 39h, 4300h and 60h.
#include "platform/dos/calls.h"
#include "platform/dos/dos.h"
#include "platform/dos/host.h"
#include "platform/dos/mounts.h"
#include "platform/dos/names.h"

namespace dos::calls {
namespace {

int path_error(int e) { return e == kInvalidDrive ? kPathNotFound : e; }

}  // namespace

// 39h: the new folder takes the name as the program spelt it, cut to 8.3.
// A folder costs an emulated disk nothing (DOS would take one cluster).
int make_dir(std::string_view path) {
  mounts::Path p;
  if (int e = mounts::resolve(path, &p)) return path_error(e);
  if (!p.has_last) return kAccessDenied;  // a root or "..": it exists
  if (!p.last_valid) return kPathNotFound;
  if (p.found || p.blocked) return kAccessDenied;
  if (int e = host::make_dir(p.at)) return e;
  mounts::changed(p.folder);
  return kOk;
}

// 4300h: the attributes find first gives an entry; a hidden host name is
// one that starts with a point.
int get_attributes(std::string_view name, uint8_t* attr) {
  mounts::Path p;
  if (int e = mounts::resolve(name, &p)) return path_error(e);
  if (!p.has_last) {
    *attr = kAttrDirectory;
    return kOk;
  }
  if (!p.found) return kFileNotFound;
  const host::Entry& e = p.entry;
  uint8_t a = e.is_dir ? kAttrDirectory : e.is_file ? kAttrArchive : kAttrSystem;
  if (!e.name.empty() && e.name[0] == '.') a |= kAttrHidden;
  if (e.read_only && !e.is_dir) a |= kAttrReadOnly;
  *attr = a;
  return kOk;
}

// 60h: the host path with its links resolved, in the DOS form of the drive
// whose folder holds it (the longest prefix), so that a file reached
// through two drives or a link has one full name. A name not there yet
// takes its folder's full name and its own name in capitals.
int truename(std::string_view path, std::string* full) {
  mounts::Path p;
  if (int e = mounts::resolve(path, &p)) return path_error(e);
  // The real names of the held folders, below their drive's folder.
  std::string dir = mounts::host_path(p.drive, p.folder);
  std::string dos_dir;
  if (!mounts::to_dos(dir, &dos_dir)) return kPathNotFound;
  if (!p.has_last) {
    *full = dos_dir;
    return kOk;
  }
  if (p.found) {
    std::string real = mounts::host_path(p.drive, p.at.dir);
    if (p.at.name != ".") real += (real.back() == '/' ? "" : "/") + p.at.name;
    std::string dos_file;
    if (mounts::to_dos(real, &dos_file)) {
      *full = dos_file;
      return kOk;
    }
  }
  *full = dos_dir + (dos_dir.back() == '\\' ? "" : "\\") + names::upcase(p.last);
  return kOk;
}

}  // namespace dos::calls
