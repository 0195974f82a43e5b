// The replacement writer, on host files in the drives' folders.
#include "platform/dos/replace.h"

#include <map>
#include <set>

#include "platform/dos/calls.h"
#include "platform/dos/cp437.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/handles.h"
#include "platform/dos/host.h"
#include "platform/dos/mounts.h"
#include "platform/dos/trace.h"

namespace dos {
namespace {

constexpr char kFigures[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr unsigned long kPidRange = 36UL * 36 * 36 * 36 * 36;  // five base-36 figures
constexpr unsigned kCountRange = 36 * 36 * 36;                 // three
constexpr int kTries = 100;                                    // names taken in a row before giving up

std::set<std::string> g_swept;  // host folders this process cleared of leftovers
unsigned g_counter = 0;

std::string base36(unsigned long v, int figures) {
  std::string s(static_cast<size_t>(figures), '0');
  for (int i = figures - 1; i >= 0; --i, v /= 36) s[static_cast<size_t>(i)] = kFigures[v % 36];
  return s;
}

long own_number() { return static_cast<long>(static_cast<unsigned long>(calls::process_id()) % kPidRange); }

std::string temp_name() { return "ZV$" + base36(own_number(), 5) + "." + base36(g_counter++ % kCountRange, 3); }

// The process whose replacement made a temporary file of this host name, or
// -1 for any other name (lower case included: the writer spells its names in
// capitals).
long temp_process(const std::string& name) {
  if (name.size() != 12 || name.compare(0, 3, "ZV$") != 0 || name[8] != '.') return -1;
  long id = 0;
  for (size_t i = 3; i < 12; ++i) {
    if (i == 8) continue;
    const char c = name[i];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    if (i < 8) id = id * 36 + d;
  }
  return id;
}

std::string join(const std::string& dir, const std::string& name) {
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Erases what killed runs left in a folder, once per process and folder: a
// killed run cannot clean up after itself (SIGKILL runs no exit chain), so
// the next one into the folder does, before it writes. Only plain files of
// the temporary form whose process, one the host can give, runs no more.
// (A run on another machine into a shared folder is not seen running here:
// its file may go, and that run then fails to put its file in place and
// says so.)
void sweep(int drive, const std::vector<std::string>& dir, const std::string& host_dir) {
  if (!g_swept.insert(host_dir).second) return;
  mounts::Listing l;
  if (!mounts::list(drive, dir, &l)) return;
  const long own = own_number();
  bool erased = false;
  for (const host::Entry& e : l.entries) {
    const long id = temp_process(e.name);
    if (id < 0 || id > kMaxProcessId || id == own || calls::process_running(id)) continue;
    if (!e.is_file || e.is_link || e.read_only) continue;
    if (host::unlink(join(host_dir, e.name)) != kOk) continue;
    handles::give_back(drive, e.size);
    erased = true;
  }
  if (erased) mounts::changed(host_dir);
}

int begin_in(int drive, const std::vector<std::string>& dir, Replacement* r) {
  const std::string host_dir = mounts::host_path(drive, dir);
  sweep(drive, dir, host_dir);
  for (int i = 0; i < kTries; ++i) {
    const std::string path = join(host_dir, temp_name());
    int fd = -1;
    int e = host::create_new(path, &fd);
    if (e == kFileExists) continue;
    if (e != kOk) return e;
    r->handle = handles::adopt(fd, drive);
    r->begun = true;
    r->drive = drive;
    r->dir = dir;
    r->temp = path;
    hold_host_temp(path);  // erased should the program end before commit
    mounts::changed(host_dir);
    return kOk;
  }
  return kAccessDenied;
}

// The trace's view of a replacement: its target, and after a begin its
// handle and temporary file.
std::string traced(const Replacement& r) {
  std::string t = trace::text(r.host_named ? cp437::from_utf8(r.target) : r.target);
  if (r.flags & kKeepExisting) t += " keep";
  return t;
}

int traced_begin(const char* service, const Replacement& r, int e) {
  if (trace::on())
    trace::call(service, traced(r),
                e ? std::to_string(e)
                  : "0 handle " + std::to_string(r.handle) + " " + trace::text(r.temp.substr(r.temp.rfind('/') + 1)));
  return e;
}

void start(Replacement* r, std::string_view target, bool host_named, unsigned flags) {
  replace_abandon(*r);
  *r = Replacement{};
  r->target = std::string(target);
  r->host_named = host_named;
  r->flags = flags;
}

// Where a replacement goes: the host path it is renamed to, and the bytes
// the target held (given back to an emulated disk), or the error that
// refuses it.
struct Place {
  std::string host;
  uint64_t replaced = 0;
  int error = 0;
};

// A target given as a DOS path, as dos::replace takes it.
Place place_dos(const Replacement& r) {
  Place p;
  mounts::Path dst;
  if (int e = mounts::resolve(r.target, &dst)) {
    p.error = e == kInvalidDrive ? kPathNotFound : e;
  } else if (!dst.has_last || !dst.last_valid) {
    p.error = kPathNotFound;
  } else if ((dst.blocked || dst.found) && (r.flags & kKeepExisting)) {
    p.error = kFileExists;
  } else if (dst.blocked || (dst.found && (dst.entry.is_dir || dst.entry.read_only))) {
    p.error = kAccessDenied;
  } else if (dst.drive != r.drive) {
    p.error = kNotSameDevice;
  } else {
    p.host = dst.host_file();
    // A symbolic link frees nothing: its target stays where it is.
    if (dst.found && dst.entry.is_file && !dst.entry.is_link) p.replaced = dst.entry.size;
  }
  return p;
}

// A target named by a host name in the folder, found in its listing. The
// bytes of the file it replaces are not given back: a host tool's files are
// written by its children, whose disk counts them.
Place place_host(const Replacement& r, const mounts::Listing* l) {
  Place p;
  if (!l) {
    p.error = kPathNotFound;
    return p;
  }
  if (r.target.empty() || r.target.find('/') != std::string::npos) {
    p.error = kPathNotFound;
    return p;
  }
  const std::string host_dir = mounts::host_path(r.drive, r.dir);
  int k = mounts::find_host_name(*l, r.target);
  if (k < 0) {
    p.host = join(host_dir, r.target);
  } else if (r.flags & kKeepExisting) {
    p.error = kFileExists;
  } else if (l->entries[k].is_dir || l->entries[k].read_only) {
    p.error = kAccessDenied;
  } else {
    p.host = join(host_dir, l->entries[k].name);
  }
  return p;
}

// Closes the temporary file; answers the error of the close, and its
// length in *size.
int close_temp(Replacement& r, uint64_t* size) {
  int64_t n = 0;
  *size = host::file_size(r.handle, &n) == kOk && n > 0 ? static_cast<uint64_t>(n) : 0;
  int e = calls::close(r.handle);
  r.handle = -1;
  return e;
}

// The closed temporary file goes; its bytes go back to an emulated disk.
void erase_temp(Replacement& r, uint64_t size) {
  if (host::unlink(r.temp) == kOk) handles::give_back(r.drive, size);
  release_host_temp(r.temp);
  mounts::changed(mounts::host_path(r.drive, r.dir));
  r.begun = false;
}

}  // namespace

int replace_begin(std::string_view target, Replacement* r, unsigned flags) {
  start(r, target, false, flags);
  mounts::Path p;
  int e = mounts::resolve(target, &p);
  if (e == kInvalidDrive) e = kPathNotFound;
  else if (e == kOk && !p.has_last) e = kPathNotFound;  // a folder, no file to replace
  if (e == kOk) e = begin_in(p.drive, p.dir, r);
  return traced_begin("replace_begin", *r, e);
}

int replace_begin_host(std::string_view folder, std::string_view host_name, Replacement* r, unsigned flags) {
  start(r, host_name, true, flags);
  int drive = 0;
  std::vector<std::string> dir;
  int e = mounts::resolve_folder(folder, &drive, &dir);
  if (e == kOk) e = begin_in(drive, dir, r);
  return traced_begin("replace_begin_host", *r, e);
}

namespace {

int copy_mode(const Replacement& r, std::string_view program) {
  if (!r.begun) return kInvalidHandle;
  mounts::Path src;
  if (int e = mounts::resolve(program, &src)) return e == kInvalidDrive ? kPathNotFound : e;
  if (!src.has_last || !src.found) return kFileNotFound;
  if (!src.entry.is_file) return kAccessDenied;
  return host::copy_exec_mode(src.host_file(), r.temp);
}

}  // namespace

int replace_copy_mode(Replacement& r, std::string_view program) {
  int e = copy_mode(r, program);
  if (trace::on()) trace::call("replace_copy_mode", traced(r) + " " + trace::text(program), std::to_string(e));
  return e;
}

void replace_commit(const std::vector<Replacement*>& rs, std::vector<int>* errors) {
  errors->assign(rs.size(), kOk);
  // First every place, from one listing of each folder of host-named
  // targets; then the renames, which change the folders.
  struct Folder {
    bool ok = false;
    mounts::Listing l;
  };
  std::map<std::string, Folder> folders;
  std::vector<Place> places(rs.size());
  for (size_t i = 0; i < rs.size(); ++i) {
    const Replacement& r = *rs[i];
    if (!r.begun) {
      places[i].error = kInvalidHandle;
    } else if (!r.host_named) {
      places[i] = place_dos(r);
    } else {
      auto [it, fresh] = folders.try_emplace(mounts::host_path(r.drive, r.dir));
      if (fresh) it->second.ok = mounts::list(r.drive, r.dir, &it->second.l);
      places[i] = place_host(r, it->second.ok ? &it->second.l : nullptr);
    }
  }
  for (size_t i = 0; i < rs.size(); ++i) {
    Replacement& r = *rs[i];
    if (!r.begun) {
      (*errors)[i] = places[i].error;
      continue;
    }
    uint64_t size = 0;
    int e = close_temp(r, &size);
    if (e == kOk) e = places[i].error;
    if (e == kOk)
      e = r.flags & kKeepExisting ? host::rename_new(r.temp, places[i].host) : host::rename(r.temp, places[i].host);
    if (trace::on()) trace::call("replace_commit", traced(r), std::to_string(e));
    if (e != kOk) {
      erase_temp(r, size);
      (*errors)[i] = e;
      continue;
    }
    handles::give_back(r.drive, places[i].replaced);
    release_host_temp(r.temp);
    mounts::changed(mounts::host_path(r.drive, r.dir));
    r.begun = false;
  }
}

int replace_commit(Replacement& r) {
  std::vector<int> errors;
  replace_commit({&r}, &errors);
  return errors[0];
}

void replace_abandon(Replacement& r) {
  if (!r.begun) return;
  if (trace::on()) trace::call("replace_abandon", traced(r), "0");
  uint64_t size = 0;
  close_temp(r, &size);
  erase_temp(r, size);
}

int replace_take(Replacement& r, Handle* h) {
  int e = r.begun ? calls::seek(r.handle, 0, 0, nullptr) : kInvalidHandle;
  if (trace::on()) trace::call("replace_take", traced(r), std::to_string(e));
  if (e != kOk) {
    replace_abandon(r);
    return e;
  }
  // The name goes; the bytes stay readable through the handle.
  host::unlink(r.temp);
  release_host_temp(r.temp);
  mounts::changed(mounts::host_path(r.drive, r.dir));
  *h = r.handle;
  r.handle = -1;
  r.begun = false;
  return kOk;
}

void replace_reset() { g_swept.clear(); }

}  // namespace dos
