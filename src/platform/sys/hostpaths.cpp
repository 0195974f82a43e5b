// Host paths for the host tools, built on the DOS layer's drives and names.
#include "platform/sys/hostpaths.h"

#include <unistd.h>

#include <climits>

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

// The last folder looked at, as long as it does not change: a tool looks at
// the same folder for each of its files. The stamps of the folder and of
// every folder above it tell a change (a new entry may change an alias).
struct Seen {
  std::string real_dir;
  std::vector<std::string> stamps;
  std::string dos_dir;
  drives::Listing listing;
  bool listed = false;
};
Seen g_seen;

std::vector<std::string> stamps_up(const std::string& real_dir) {
  std::vector<std::string> v;
  std::string p = real_dir;
  for (;;) {
    std::string st;
    host::dir_stamp(p, &st);
    v.push_back(st);
    if (p == "/" || p.empty()) break;
    size_t slash = p.rfind('/');
    p = slash == 0 ? "/" : p.substr(0, slash);
  }
  return v;
}

// The DOS path of a real host folder, and (when asked) its listing.
bool seen_folder(const std::string& real_dir, std::string* dos_dir, const drives::Listing** listing) {
  std::vector<std::string> stamps = stamps_up(real_dir);
  if (g_seen.real_dir != real_dir || g_seen.stamps != stamps) {
    g_seen = Seen{};
    if (!drives::to_dos(real_dir, &g_seen.dos_dir)) return false;
    g_seen.real_dir = real_dir;
    g_seen.stamps = stamps;
  }
  *dos_dir = g_seen.dos_dir;
  if (listing) {
    if (!g_seen.listed) g_seen.listed = drives::list(real_dir, &g_seen.listing);
    *listing = g_seen.listed ? &g_seen.listing : nullptr;
  }
  return true;
}

// The entry of a host folder that a host name names: that host name, or for
// a valid 8.3 name its DOS name without regard to case. -1 if none.
int entry_for(const drives::Listing& l, std::string_view host_name) {
  for (size_t i = 0; i < l.entries.size(); ++i)
    if (l.entries[i].name == host_name) return static_cast<int>(i);
  std::string name = cp437::from_utf8(host_name);
  if (!names::valid_83(name)) return -1;
  return drives::find(l, name, name);
}

// The host folder that a DOS path names.
int host_folder(std::string_view dir, std::string* host_dir) {
  drives::Path p;
  if (int e = drives::resolve(dir, &p)) return e == kInvalidDrive ? kPathNotFound : e;
  std::vector<std::string> comps = p.dir;
  if (p.has_last) {
    if (!p.found || !p.entry.is_dir) return kPathNotFound;
    comps.push_back(p.entry.name);
  }
  *host_dir = drives::host_path(p.drive, comps);
  return kOk;
}

}  // namespace

int host_to_dos_path(std::string_view given, std::string* dos_path, HostEntry* entry) {
  if (entry) *entry = HostEntry::None;
  const std::string host_path = absolute(given);
  // A folder (a drive's own folder among them) by its real path: the drive
  // is the one whose folder is the longest prefix.
  std::string real = host::realpath(host_path);
  if (!real.empty() && host::kind(real) == host::Kind::Dir) {
    if (!seen_folder(real, dos_path, nullptr)) return kInvalidDrive;
    if (entry) *entry = HostEntry::Folder;
    return kOk;
  }
  std::string dir, last;
  split(host_path, &dir, &last);
  std::string real_dir = host::realpath(dir);
  if (real_dir.empty() || host::kind(real_dir) != host::Kind::Dir) return kPathNotFound;
  std::string folder;
  const drives::Listing* l = nullptr;
  if (!seen_folder(real_dir, &folder, &l)) return kInvalidDrive;
  std::string name = cp437::from_utf8(last);
  if (l) {
    for (size_t i = 0; i < l->entries.size(); ++i) {
      if (l->entries[i].name != last) continue;
      name = l->dos[i];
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
  std::string host_dir;
  if (int e = host_folder(dir, &host_dir)) return e;
  drives::Listing l;
  if (!drives::list(host_dir, &l)) return kPathNotFound;
  for (size_t i = 0; i < host_names.size(); ++i) (*found)[i] = entry_for(l, host_names[i]) >= 0;
  return kOk;
}

int replace_as(std::string_view dir, std::vector<Move>& moves) {
  std::string host_dir;
  if (int e = host_folder(dir, &host_dir)) return e;
  drives::Listing l;
  if (!drives::list(host_dir, &l)) return kPathNotFound;
  const std::string base = host_dir + (host_dir.back() == '/' ? "" : "/");
  for (Move& m : moves) {
    int src = drives::find(l, names::upcase(m.from), m.from);
    if (src < 0 || l.entries[src].is_dir) {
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
  return kOk;
}

}  // namespace dos
