// The replacement writer, on host files in the drives' folders.
#include "platform/dos/replace.h"

#include <random>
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
constexpr int kTries = 100;  // names taken in a row before giving up
constexpr uint32_t kCopyBlock = 65536;

// A name of the writer's form with a random part: ZV$ and eight figures.
std::string temp_name() {
  static std::mt19937_64 rnd(std::random_device{}());
  std::string s = "ZV$";
  for (int i = 0; i < 9; ++i) s += i == 5 ? '.' : kFigures[rnd() % 36];
  return s;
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
                  : "0 handle " + std::to_string(r.handle) + " " + (r.temp.empty() ? "unnamed" : trace::text(r.temp)));
  return e;
}

void start(Replacement* r, std::string_view target, bool host_named, unsigned flags) {
  replace_abandon(*r);
  *r = Replacement{};
  r->target = std::string(target);
  r->host_named = host_named;
  r->flags = flags;
}

// A name of the writer's form: ZV$, five figures, a point, three figures.
bool temp_form(const std::string& n) {
  if (n.size() != 12 || n.compare(0, 3, "ZV$") != 0 || n[8] != '.') return false;
  for (size_t i = 3; i < 12; ++i)
    if (i != 8 && !((n[i] >= '0' && n[i] <= '9') || (n[i] >= 'A' && n[i] <= 'Z'))) return false;
  return true;
}

std::set<std::string> g_swept;  // folders (by identity) this process cleared of leftovers

// Erases what runs that ended left in a folder, once per process and folder:
// a run killed outright (SIGKILL runs no exit chain) in the moment between
// naming its complete file and renaming it leaves that name. Only a file
// that proves to be one: of the writer's form, carrying the mark of a run of
// this host that has ended, and still the file that mark is on.
void sweep(int drive, const host::Dir& folder) {
  host::Stamp st;
  if (!host::dir_stamp(folder, &st) || !g_swept.insert(std::to_string(st.dev) + ":" + std::to_string(st.ino)).second)
    return;
  std::vector<host::Name> names;
  if (!host::list_names(folder, &names)) return;
  bool erased = false;
  for (const host::Name& n : names) {
    uint64_t dev = 0, ino = 0;
    if (n.link || !temp_form(n.name) || !host::left_by_ended_run({folder, n.name}, &dev, &ino)) continue;
    host::Entry e;
    e.name = n.name;
    (void)mounts::host_entry(drive, folder, n.name, &e);
    if (host::unlink_if(folder.fd(), n.name.c_str(), dev, ino) != kOk) continue;
    handles::give_back(drive, e.size);
    erased = true;
  }
  if (erased) mounts::changed(folder);
}

// A named temporary file of the writer's own, made anew and held.
int make_named(Replacement* r, int* fd) {
  for (int i = 0; i < kTries; ++i) {
    const std::string name = temp_name();
    int e = host::create_new({r->folder, name}, fd);
    if (e == kFileExists) continue;
    if (e != kOk) return e;
    r->temp = name;
    host::file_id(*fd, &r->dev, &r->ino);
    host::mark_temp(*fd);
    r->held = hold_file(r->folder.fd(), name, r->dev, r->ino);  // erased should the program end before commit
    mounts::changed(r->folder);
    return kOk;
  }
  return kAccessDenied;
}

int begin_in(int drive, const host::Dir& folder, Replacement* r) {
  r->drive = drive;
  r->folder = folder;
  sweep(drive, folder);
  int fd = -1;
  int e = host::create_unnamed(folder, &fd);
  if (e == kOk) {
    host::file_id(fd, &r->dev, &r->ino);
    host::mark_temp(fd);  // carried along when it gets its name
  } else if (e == kInvalidFunction) {
    e = make_named(r, &fd);  // a file system without unnamed files
  }
  if (e != kOk) return e;
  r->handle = handles::adopt(fd, drive);
  r->begun = true;
  return kOk;
}

// Where a replacement goes: the name it takes, and the bytes the target held
// (given back to an emulated disk), or the error that refuses it.
struct Dest {
  host::Place at;
  uint64_t replaced = 0;
  int error = 0;
};

// A target given as a DOS path, as dos::replace takes it.
Dest dest_dos(const Replacement& r) {
  Dest p;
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
    p.at = dst.name();
    // A symbolic link frees nothing: its target stays where it is.
    if (dst.found && dst.entry.is_file && !dst.entry.is_link) p.replaced = dst.entry.size;
  }
  return p;
}

// A target named by a host name in the folder, as the host finds it. The
// bytes of the file it replaces are not given back: a host tool's files are
// written by its children, whose disk counts them.
Dest dest_host(const Replacement& r) {
  Dest p;
  if (r.target.empty() || r.target == "." || r.target == ".." || r.target.find('/') != std::string::npos) {
    p.error = kPathNotFound;
    return p;
  }
  host::Entry e;
  const bool there = mounts::host_entry(r.drive, r.folder, r.target, &e);
  if (there && (r.flags & kKeepExisting)) p.error = kFileExists;
  else if (there && e.seen && (e.is_dir || (e.read_only && !e.is_link))) p.error = kAccessDenied;
  else p.at = {r.folder, r.target};
  return p;
}

// The length of the temporary file.
uint64_t temp_size(const Replacement& r) {
  int64_t n = 0;
  return host::file_size(r.handle, &n) == kOk && n > 0 ? static_cast<uint64_t>(n) : 0;
}

int close_handle(Replacement& r) {
  int e = r.handle >= 0 ? calls::close(r.handle) : kOk;
  r.handle = -1;
  return e;
}

// The replacement is over: its folder is let go (a program with thousands
// of outputs holds no folder for each).
void over(Replacement& r) {
  r.begun = false;
  r.folder = host::Dir();
  r.held = -1;
}

// The temporary file goes (a named one only while it is still that file);
// its bytes go back to an emulated disk.
void erase_temp(Replacement& r) {
  const uint64_t size = temp_size(r);
  close_handle(r);
  bool freed = r.temp.empty();  // an unnamed file went with its descriptor
  if (!r.temp.empty()) {
    freed = host::unlink_if(r.folder.fd(), r.temp.c_str(), r.dev, r.ino) == kOk;
    release_file(r.held);
    mounts::changed(r.folder);
  }
  if (freed) handles::give_back(r.drive, size);
  over(r);
}

// Copies the bytes of an unnamed temporary file into a named one, for a host
// that does not let it be linked (no /proc, no right to link a descriptor).
int copy_to_named(Replacement& r) {
  int fd = -1;
  uint64_t old_dev = r.dev, old_ino = r.ino;
  if (int e = make_named(&r, &fd)) return e;
  std::vector<char> buf(kCopyBlock);
  int64_t pos = 0;
  int e = kOk;
  for (;;) {
    uint32_t got = 0, put = 0;
    if ((e = host::read_at(r.handle, buf.data(), kCopyBlock, pos, &got)) != kOk || got == 0) break;
    if ((e = host::write(fd, buf.data(), got, &put)) != kOk) break;
    if (put < got) {
      e = kDiskFull;
      break;
    }
    pos += got;
  }
  if (e != kOk) {
    host::close(fd);
    host::unlink_if(r.folder.fd(), r.temp.c_str(), r.dev, r.ino);
    release_file(r.held);
    r.temp.clear();
    r.dev = old_dev;
    r.ino = old_ino;
    return e;
  }
  // The named copy takes the unnamed file's place as the replacement's.
  const int old = r.handle;
  r.handle = handles::adopt(fd, r.drive);
  calls::close(old);
  return kOk;
}

// An unnamed temporary file gets a name of the writer's form, held as a
// named one is: for a rename over the target.
int give_name(Replacement& r) {
  for (int i = 0; i < kTries; ++i) {
    const std::string name = temp_name();
    int e = host::link_file(r.handle, {r.folder, name});
    if (e == kFileExists) continue;
    if (e != kOk) return copy_to_named(r);
    r.temp = name;
    r.held = hold_file(r.folder.fd(), name, r.dev, r.ino);
    return kOk;
  }
  return kAccessDenied;
}

// Puts the temporary file at its destination.
int put_in_place(Replacement& r, const host::Place& at) {
  const bool keep = r.flags & kKeepExisting;
  if (r.temp.empty() && keep) {
    // The complete file takes its name in one step, and only a name that
    // is free.
    int e = host::link_file(r.handle, at);
    if (e == kOk || e == kFileExists) return e;
  }
  if (r.temp.empty())
    if (int e = give_name(r)) return e;
  // Closed before it takes the target's place: the host reports a write it
  // could not finish at the close.
  if (int e = close_handle(r)) return e;
  const host::Place from{r.folder, r.temp};
  return keep ? host::rename_new(from, at) : host::rename(from, at);
}

}  // namespace

int replace_begin(std::string_view target, Replacement* r, unsigned flags) {
  start(r, target, false, flags);
  mounts::Path p;
  int e = mounts::resolve(target, &p);
  if (e == kInvalidDrive) e = kPathNotFound;
  else if (e == kOk && !p.has_last) e = kPathNotFound;  // a folder, no file to replace
  if (e == kOk) e = begin_in(p.drive, p.folder, r);
  return traced_begin("replace_begin", *r, e);
}

int replace_begin_host(std::string_view folder, std::string_view host_name, Replacement* r, unsigned flags) {
  start(r, host_name, true, flags);
  mounts::Folder f;
  int e = mounts::resolve_folder(folder, &f);
  if (e == kOk) e = begin_in(f.drive, f.held, r);
  return traced_begin("replace_begin_host", *r, e);
}

namespace {

int copy_mode(const Replacement& r, std::string_view program) {
  if (!r.begun) return kInvalidHandle;
  mounts::Path src;
  if (int e = mounts::resolve(program, &src)) return e == kInvalidDrive ? kPathNotFound : e;
  if (!src.has_last || !src.found) return kFileNotFound;
  if (!src.entry.is_file) return kAccessDenied;
  return host::copy_exec_mode(src.at, r.handle);
}

}  // namespace

int replace_copy_mode(Replacement& r, std::string_view program) {
  int e = copy_mode(r, program);
  if (trace::on()) trace::call("replace_copy_mode", traced(r) + " " + trace::text(program), std::to_string(e));
  return e;
}

void replace_commit(const std::vector<Replacement*>& rs, std::vector<int>* errors) {
  errors->assign(rs.size(), kOk);
  for (size_t i = 0; i < rs.size(); ++i) {
    Replacement& r = *rs[i];
    if (!r.begun) {
      (*errors)[i] = kInvalidHandle;
      continue;
    }
    const Dest d = r.host_named ? dest_host(r) : dest_dos(r);
    int e = d.error ? d.error : put_in_place(r, d.at);
    if (trace::on()) trace::call("replace_commit", traced(r), std::to_string(e));
    if (e != kOk) {
      erase_temp(r);
      (*errors)[i] = e;
      continue;
    }
    if (int c = close_handle(r)) (*errors)[i] = c;  // linked in place before its close
    handles::give_back(r.drive, d.replaced);
    release_file(r.held);
    mounts::changed(r.folder);
    over(r);
  }
}

int replace_commit(Replacement& r) {
  std::vector<int> errors;
  replace_commit({&r}, &errors);
  return errors[0];
}

void replace_reset() { g_swept.clear(); }

void replace_abandon(Replacement& r) {
  if (!r.begun) return;
  if (trace::on()) trace::call("replace_abandon", traced(r), "0");
  erase_temp(r);
}

int replace_take(Replacement& r, Handle* h) {
  int e = r.begun ? calls::seek(r.handle, 0, 0, nullptr) : kInvalidHandle;
  if (trace::on()) trace::call("replace_take", traced(r), std::to_string(e));
  if (e != kOk) {
    replace_abandon(r);
    return e;
  }
  // The name goes (an unnamed file has none); the bytes stay readable
  // through the handle.
  if (!r.temp.empty()) {
    host::unlink_if(r.folder.fd(), r.temp.c_str(), r.dev, r.ino);
    release_file(r.held);
    mounts::changed(r.folder);
  }
  *h = r.handle;
  r.handle = -1;
  over(r);
  return kOk;
}

}  // namespace dos
