// Host paths for the host tools, built on the mounted drives and DOS names.
#include "platform/dos/hostpaths.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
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

// A folder of a drive: its drive, its host names below the drive's folder,
// and its host path.
struct Place {
  int drive = 0;
  std::vector<std::string> comps;
  std::string host_dir;
};

// The folder that a DOS path names.
int folder_of(std::string_view dir, Place* out) {
  mounts::Path p;
  if (int e = mounts::resolve(dir, &p)) return e == kInvalidDrive ? kPathNotFound : e;
  out->drive = p.drive;
  out->comps = p.dir;
  if (p.has_last) {
    if (!p.found || !p.entry.is_dir) return kPathNotFound;
    out->comps.push_back(p.entry.name);
  }
  out->host_dir = mounts::host_path(out->drive, out->comps);
  return kOk;
}

// The entry of a listed folder that a host name names: for a valid 8.3
// name the entry of that DOS name without regard to case, else the entry of
// that host name spelt exactly, as the DOS calls find them. -1 if none.
int entry_for(const mounts::Listing& l, std::string_view host_name) {
  std::string name = cp437::from_utf8(host_name);
  if (names::valid_83(name)) {
    std::string up = names::upcase(name);
    for (size_t i = 0; i < l.dos.size(); ++i)
      if (l.dos[i] == up) return static_cast<int>(i);
  }
  for (size_t i = 0; i < l.entries.size(); ++i)
    if (l.entries[i].name == host_name) return static_cast<int>(i);
  return -1;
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
  Place f;
  mounts::Listing l;
  if (folder_of(folder, &f) == kOk && mounts::list(f.drive, f.comps, &l)) {
    for (size_t i = 0; i < l.entries.size(); ++i) {
      if (l.entries[i].name != last) continue;
      name = l.dos[i];
      if (entry) *entry = HostEntry::File;
      break;
    }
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
  Place f;
  if (int e = folder_of(dir, &f)) return e;
  mounts::Listing l;
  if (!mounts::list(f.drive, f.comps, &l)) return kPathNotFound;
  for (size_t i = 0; i < host_names.size(); ++i) (*found)[i] = entry_for(l, host_names[i]) >= 0;
  return kOk;
}

int replace_as(std::string_view dir, std::vector<Move>& moves) {
  Place f;
  if (int e = folder_of(dir, &f)) return e;
  // One listing for all: the names of one child's outputs are all
  // different, and different from its temporary names, while others change
  // the folder all the time. The folder is listed anew after.
  mounts::Listing l;
  if (!mounts::list(f.drive, f.comps, &l)) return kPathNotFound;
  const std::string base = f.host_dir + (f.host_dir.back() == '/' ? "" : "/");
  for (Move& m : moves) {
    int src = entry_for(l, cp437::to_utf8(m.from));
    if (src < 0 || !l.entries[src].is_file) {
      m.error = src < 0 ? kFileNotFound : kAccessDenied;
      continue;
    }
    if (m.host_name.empty() || m.host_name.find('/') != std::string::npos) {
      m.error = kPathNotFound;
      continue;
    }
    std::string target = m.host_name;
    int k = entry_for(l, m.host_name);
    if (k >= 0) {
      if (l.entries[k].is_dir || l.entries[k].read_only) {
        m.error = kAccessDenied;
        continue;
      }
      target = l.entries[k].name;
    }
    m.error = host::rename(base + l.entries[src].name, base + target);
  }
  mounts::changed(f.host_dir);
  return kOk;
}

}  // namespace dos
