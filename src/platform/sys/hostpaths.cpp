// Host paths for the host tools, built on the DOS layer's drives and names.
#include "platform/sys/hostpaths.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/host.h"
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
  drives::Path p;
  if (int e = drives::resolve(dir, &p)) return e == kInvalidDrive ? kPathNotFound : e;
  out->drive = p.drive;
  out->comps = p.dir;
  if (p.has_last) {
    if (!p.found || !p.entry.is_dir) return kPathNotFound;
    out->comps.push_back(p.entry.name);
  }
  out->host_dir = drives::host_path(out->drive, out->comps);
  return kOk;
}

// The entry of a folder that a host name names: for a valid 8.3 name the
// entry of that DOS name without regard to case, else the entry of that
// host name spelt exactly, as the DOS calls find them. *unseen is set when
// the name belongs to an entry DOS may not see (a link leading out).
bool entry_for(const Place& f, std::string_view host_name, host::Entry* e, bool* unseen) {
  std::string name = cp437::from_utf8(host_name);
  std::string dos_name = names::valid_83(name) ? name : std::string();
  return drives::lookup(f.drive, f.comps, dos_name, name, e, unseen);
}

}  // namespace

int host_to_dos_path(std::string_view given, std::string* dos_path, HostEntry* entry) {
  if (entry) *entry = HostEntry::None;
  const std::string host_path = absolute(given);
  // A folder (a drive's own folder among them) by its real path: the drive
  // is the one whose folder is the longest prefix.
  std::string real = host::realpath(host_path);
  if (!real.empty() && host::kind(real) == host::Kind::Dir) {
    if (!drives::to_dos(real, dos_path)) return kInvalidDrive;
    if (entry) *entry = HostEntry::Folder;
    return kOk;
  }
  std::string dir, last;
  split(host_path, &dir, &last);
  std::string real_dir = host::realpath(dir);
  if (real_dir.empty() || host::kind(real_dir) != host::Kind::Dir) return kPathNotFound;
  std::string folder;
  if (!drives::to_dos(real_dir, &folder)) return kInvalidDrive;
  std::string name = cp437::from_utf8(last);
  Place f;
  drives::Listing l;
  if (folder_of(folder, &f) == kOk && drives::list(f.drive, f.comps, &l)) {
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

int host_names_exist(std::string_view dir, const std::vector<std::string>& host_names,
                     std::vector<bool>* found) {
  found->assign(host_names.size(), false);
  Place f;
  if (int e = folder_of(dir, &f)) return e;
  for (size_t i = 0; i < host_names.size(); ++i) {
    host::Entry e;
    bool unseen = false;
    (*found)[i] = entry_for(f, host_names[i], &e, &unseen) || unseen;
  }
  return kOk;
}

int replace_as(std::string_view dir, std::vector<Move>& moves) {
  Place f;
  if (int e = folder_of(dir, &f)) return e;
  // The names of one child's outputs are all different, and different from
  // its temporary names, so one listing serves them all; the folder is
  // listed anew after.
  for (Move& m : moves) {
    host::Entry src, dst;
    bool unseen = false;
    if (!drives::lookup(f.drive, f.comps, m.from, m.from, &src) || !src.is_file) {
      m.error = src.exists ? kAccessDenied : kFileNotFound;
      continue;
    }
    if (m.host_name.empty() || m.host_name.find('/') != std::string::npos) {
      m.error = kPathNotFound;
      continue;
    }
    std::string target = m.host_name;
    if (entry_for(f, m.host_name, &dst, &unseen)) {
      if (dst.is_dir || dst.read_only) {
        m.error = kAccessDenied;
        continue;
      }
      target = dst.name;
    } else if (unseen) {
      m.error = kAccessDenied;  // the name belongs to an entry DOS may not see
      continue;
    }
    const std::string base = f.host_dir + (f.host_dir.back() == '/' ? "" : "/");
    m.error = host::rename(base + src.name, base + target);
  }
  drives::changed(f.host_dir);
  return kOk;
}

}  // namespace dos
