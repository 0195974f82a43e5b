// Host paths for the host tools, built on the mounted drives and DOS names.
#include "platform/dos/hostpaths.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/handles.h"
#include "platform/dos/host.h"
#include "platform/dos/mounts.h"
#include "platform/dos/names.h"

namespace dos {
namespace {

// The host working directory when the program started: relative host paths
// count from there, also after the DOS layer moved the working directory
// onto a drive.
const std::string g_start_dir = host::getcwd();

std::string absolute(std::string_view path) {
  if (!path.empty() && path[0] == '/') return std::string(path);
  return g_start_dir + (g_start_dir.empty() || g_start_dir.back() == '/' ? "" : "/") + std::string(path);
}

// The folder part and the last part of a host path.
void split(std::string_view path, std::string* dir, std::string* last) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  std::string_view d = slash == std::string_view::npos ? std::string_view(".")
                       : slash == 0                    ? std::string_view("/")
                                                       : path.substr(0, slash);
  std::string_view l = slash == std::string_view::npos ? path : path.substr(slash + 1);
  dir->assign(d.data(), d.size());
  last->assign(l.data(), l.size());
}

}  // namespace

int host_to_dos_path(std::string_view given, std::string* dos_path, HostEntry* entry) {
  if (entry) *entry = HostEntry::None;
  const std::string host_path = absolute(given);
  // A folder (a drive's own folder among them) by its real path: the drive
  // is the one whose folder is the longest prefix.
  std::string real = host::realpath(host_path);
  if (!real.empty() && host::kind(real) == host::Kind::Dir) {
    if (!mounts::to_dos(real, dos_path)) return kInvalidDrive;
    if (entry) *entry = HostEntry::Folder;
    return kOk;
  }
  std::string dir, last;
  split(host_path, &dir, &last);
  std::string real_dir = host::realpath(dir);
  if (real_dir.empty() || host::kind(real_dir) != host::Kind::Dir) return kPathNotFound;
  std::string folder;
  if (!mounts::to_dos(real_dir, &folder)) return kInvalidDrive;
  std::string name = cp437::from_utf8(last);
  mounts::Folder f;
  host::Entry e;
  std::string dos;
  if (mounts::resolve_folder(folder, &f) == kOk && mounts::host_entry(f.drive, f.held, last, &e, &dos) && e.seen) {
    name = dos;
    if (entry) *entry = HostEntry::File;
  }
  *dos_path = folder + (folder.back() == '\\' ? "" : "\\") + name;
  return kOk;
}

int program_folder(std::string* dos_path) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return kPathNotFound;
  std::string exe(buf, static_cast<size_t>(n));
  std::string dir, last;
  split(exe, &dir, &last);
  return host_to_dos_path(dir, dos_path);
}

int host_names_exist(std::string_view dir, const std::vector<std::string>& host_names, std::vector<bool>* found) {
  found->assign(host_names.size(), false);
  mounts::Folder f;
  if (int e = mounts::resolve_folder(dir, &f)) return e;
  for (size_t i = 0; i < host_names.size(); ++i) {
    host::Entry e;
    (*found)[i] = mounts::host_entry(f.drive, f.held, host_names[i], &e);
  }
  return kOk;
}

int open_host(std::string_view dir, std::string_view host_name, OpenMode mode, Handle* h) {
  mounts::Folder f;
  if (int e = mounts::resolve_folder(dir, &f)) return e;
  host::Entry e;
  host::Place at;
  const std::string name(host_name);
  if (name.empty() || name.find('/') != std::string::npos) return kFileNotFound;
  if (!mounts::host_entry(f.drive, f.held, name, &e, nullptr, &at) || !e.seen) return kFileNotFound;
  if (!e.is_file) return kAccessDenied;
  if (e.read_only && mode != OpenMode::Read) return kAccessDenied;
  int fd;
  if (int err = host::open_file(at, static_cast<int>(mode), &fd)) return err;
  *h = handles::adopt(fd, f.drive);
  return kOk;
}

}  // namespace dos
