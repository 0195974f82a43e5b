#include "platform/dos/mounts.h"

#include <algorithm>
#include <unordered_map>

#include "platform/dos/cp437.h"
#include "platform/dos/disk.h"
#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/dos/textsplit.h"

namespace dos::mounts {
namespace {

constexpr int kDriveCount = 26;  // A to Z

struct State {
  bool ready = false;
  Drive d[kDriveCount];
  int cur = 2;
  host::Stamp cwd;  // the host working directory as last set or taken over
  bool cwd_known = false;
};
State g;

// The names of one folder and their DOS names.
struct Names {
  host::Stamp stamp;
  bool trusted = false;
  std::vector<host::Name> names;  // sorted by host name
  std::vector<std::string> dos;   // DOS name of names[i]; empty: none
  std::vector<uint32_t> by_dos;   // indices of names, sorted by DOS name
  uint64_t used = 0;
};
// Kept by the folder's identity, so that a folder has one entry however it
// was reached.
std::unordered_map<std::string, Names> g_folders;
uint64_t g_tick = 0;
const size_t kFolders = 32;
// A folder changed this recently may change again within the same tick of
// the host's file clock without its stamp showing it: such a listing is used
// once and not kept.
const int64_t kSettleNs = 50'000'000;

std::string key_of(const host::Stamp& st) { return std::to_string(st.dev) + ":" + std::to_string(st.ino); }

bool digits(std::string_view s, uint64_t* v) {
  if (s.empty() || s.size() > 18) return false;
  uint64_t r = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    r = r * 10 + static_cast<uint64_t>(c - '0');
  }
  *v = r;
  return true;
}

void bad_entry(std::string_view entry, std::string_view why) {
  host::report("ZEVANORT_DRIVES: Eintrag \"" + std::string(entry) + "\" übergangen (" + std::string(why) + ")");
}

// One entry "L=folder" or "L=folder:total:free".
void add_entry(std::string_view e) {
  if (e.size() < 3 || e[1] != '=') return bad_entry(e, "erwartet Buchstabe=Ordner");
  char l = names::upcase(e[0]);
  if (l < 'A' || l > 'Z') return bad_entry(e, "kein Laufwerksbuchstabe");
  int n = l - 'A';
  if (g.d[n].present) return bad_entry(e, "Laufwerk schon vergeben");
  std::string_view folder = e.substr(2);
  Drive dr;
  size_t c2 = folder.rfind(':');
  if (c2 != std::string_view::npos && c2 > 0) {
    size_t c1 = folder.rfind(':', c2 - 1);
    uint64_t total, free;
    if (c1 != std::string_view::npos && digits(folder.substr(c1 + 1, c2 - c1 - 1), &total) &&
        digits(folder.substr(c2 + 1), &free)) {
      if (free > total) return bad_entry(e, "mehr freie Bytes als Bytes insgesamt");
      dr.emulated = true;
      dr.total = total;
      dr.configured = dr.free = free;
      folder = folder.substr(0, c1);
    }
  }
  if (folder.empty() || folder[0] != '/') return bad_entry(e, "Ordner muss ein absoluter Pfad sein");
  std::string real = host::realpath(std::string(folder));
  if (real.empty() || host::kind(real) != host::Kind::Dir) return bad_entry(e, "kein Ordner");
  dr.folder = real;
  dr.present = true;
  g.d[n] = dr;
}

bool inside(const std::string& real, const std::string& folder) {
  return folder == "/" || real == folder ||
         (real.size() > folder.size() && real.compare(0, folder.size(), folder) == 0 && real[folder.size()] == '/');
}

// The drive whose folder is the longest prefix of a host path, and the host
// names below that folder; -1 outside every drive.
int drive_of(const std::string& host_abs, std::vector<std::string>* rel) {
  int best = -1;
  size_t best_len = 0;
  for (int n = 0; n < kDriveCount; ++n) {
    const Drive& d = g.d[n];
    if (d.present && inside(host_abs, d.folder) && (best < 0 || d.folder.size() > best_len))
      best = n, best_len = d.folder.size();
  }
  if (best >= 0 && rel) {
    rel->clear();
    std::string_view r = std::string_view(host_abs).substr(g.d[best].folder == "/" ? 0 : best_len);
    for (std::string_view part : text::split(r, "/", true)) rel->emplace_back(part);
  }
  return best;
}

void note_cwd() { g.cwd_known = host::cwd_stamp(&g.cwd); }

// The names of a held folder, from the cache while the folder is unchanged.
const Names* folder(const host::Dir& dir) {
  host::Stamp st;
  if (!host::dir_stamp(dir, &st)) return nullptr;
  const std::string key = key_of(st);
  auto it = g_folders.find(key);
  if (it != g_folders.end() && it->second.trusted && it->second.stamp == st) {
    it->second.used = ++g_tick;
    return &it->second;
  }
  int64_t t0 = host::now_ns();
  Names f;
  if (!host::list_names(dir, &f.names)) return nullptr;
  std::vector<std::string> hn;
  hn.reserve(f.names.size());
  for (const host::Name& n : f.names) hn.push_back(n.name);
  f.dos = names::dos_names(hn);
  f.by_dos.reserve(f.names.size());
  for (uint32_t i = 0; i < f.names.size(); ++i)
    if (!f.dos[i].empty()) f.by_dos.push_back(i);
  std::sort(f.by_dos.begin(), f.by_dos.end(), [&](uint32_t a, uint32_t b) { return f.dos[a] < f.dos[b]; });
  host::Stamp after;
  f.stamp = st;
  f.trusted =
      host::dir_stamp(dir, &after) && after == st && st.mtime_ns < t0 - kSettleNs && st.ctime_ns < t0 - kSettleNs;
  f.used = ++g_tick;
  if (g_folders.size() >= kFolders && g_folders.find(key) == g_folders.end()) {
    auto oldest = std::min_element(g_folders.begin(), g_folders.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    g_folders.erase(oldest);
  }
  Names& slot = g_folders[key];
  slot = std::move(f);
  return &slot;
}

int index_of_host(const Names& f, std::string_view name) {
  auto it = std::lower_bound(f.names.begin(), f.names.end(), name,
                             [](const host::Name& a, std::string_view b) { return a.name < b; });
  return it != f.names.end() && it->name == name ? static_cast<int>(it - f.names.begin()) : -1;
}

int index_of_dos(const Names& f, const std::string& up) {
  auto it = std::lower_bound(f.by_dos.begin(), f.by_dos.end(), up,
                             [&](uint32_t a, const std::string& b) { return f.dos[a] < b; });
  return it != f.by_dos.end() && f.dos[*it] == up ? static_cast<int>(*it) : -1;
}

// The DOS name of a folder's entry: from the folder's names, else as the
// name alone would have it.
std::string dos_name_in(const Names* f, const std::string& host_name) {
  int k = f ? index_of_host(*f, host_name) : -1;
  return k >= 0 && !f->dos[k].empty() ? f->dos[k] : names::dos_names({host_name})[0];
}

// The DOS names of the folders that host names lead through from a drive's
// folder; a part not there (any more) keeps the DOS name its name alone has.
host::Chain dos_names_below(int n, const std::vector<std::string>& comps) {
  const host::Root& r = root(n);
  host::Dir here = r.dir;
  host::Chain out;
  for (const std::string& c : comps) {
    out = out.plus(dos_name_in(here.ok() ? folder(here) : nullptr, c));
    host::Dir next;
    if (here.ok() && host::walk(r, here, {c}, &next) != kOk) next = host::Dir();
    here = next;
  }
  return out;
}

// Takes the host working directory over as the current drive and directory.
// Outside every drive the host goes back to the DOS current directory.
void adopt_host_cwd() {
  std::string cwd = host::getcwd();
  std::vector<std::string> rel;
  int n = cwd.empty() ? -1 : drive_of(cwd, &rel);
  // The host's folder itself, which lay in the drive when the host named it:
  // held as it is, however its names change meanwhile.
  host::Dir held = n >= 0 ? host::hold_cwd(host::Chain(rel)) : host::Dir();
  if (held.ok() && root(n).dir.ok()) {
    Drive& d = g.d[n];
    g.cur = n;
    d.cur = host::Chain(rel);
    d.cur_dos = dos_names_below(n, rel);
    d.cwd = held;
  }
  Drive& d = g.d[g.cur];
  if (!d.cwd.ok() || host::chdir(d.cwd) != kOk) {
    d.cur = d.cur_dos = host::Chain();
    d.cwd = root(g.cur).dir;
    (void)host::chdir(d.cwd);
  }
  note_cwd();
}

void init() {
  if (g.ready) return;
  g.ready = true;
  bool set = false;
  std::string setting = host::getenv("ZEVANORT_DRIVES", &set);
  if (!set || setting.find_first_not_of(" ;") == std::string::npos) setting = "C=/";
  for (std::string_view e : text::split(setting, ";", true)) add_entry(e);
  int first = -1;
  for (int n = 0; n < kDriveCount && first < 0; ++n)
    if (g.d[n].present) first = n;
  if (first < 0) {
    host::report("ZEVANORT_DRIVES: kein gültiges Laufwerk, C=/ wird genommen");
    g.d[2] = Drive{};
    g.d[2].present = true;
    g.d[2].folder = "/";
    first = 2;
  }
  // First listed drive, not first letter: the current drive when the host
  // working directory lies outside every drive.
  size_t eq = setting.find('=');
  if (eq == 1) {
    int l = names::upcase(setting[0]) - 'A';
    if (l >= 0 && l < kDriveCount && g.d[l].present) first = l;
  }
  g.cur = first;
  adopt_host_cwd();
}

// The DOS state, with a host working directory that somebody else moved
// taken over first.
void sync() {
  init();
  host::Stamp s;
  if (g.cwd_known && host::cwd_stamp(&s) && s == g.cwd) return;
  adopt_host_cwd();
}

// The held current directory of a drive (its folder until one is set).
const host::Dir& cwd_of(int n) {
  Drive& d = g.d[n];
  if (!d.cwd.ok()) {
    d.cur = d.cur_dos = host::Chain();
    d.cwd = root(n).dir;
  }
  return d.cwd;
}

// The ledger of an emulated disk, in its folder, is the DOS layer's own: no
// DOS program sees it.
bool hidden(int n, const host::Dir& dir, const std::string& host_name) {
  return host_name == disk::kLedger && g.d[n].emulated && dir.real().empty();
}

}  // namespace

Drive& drive(int n) {
  init();
  return g.d[n];
}

bool present(int n) {
  init();
  return n >= 0 && n < kDriveCount && g.d[n].present;
}

const host::Root& root(int n) {
  Drive& d = drive(n);
  if (!d.root.dir.ok()) host::open_root(d.folder, &d.root);
  return d.root;
}

int current() {
  sync();
  return g.cur;
}

std::string current_dir_dos(int n) {
  sync();
  (void)cwd_of(n);
  std::string r;
  for (const std::string& c : g.d[n].cur_dos.names()) r += (r.empty() ? "" : "\\") + c;
  return r;
}

int set_current_dir(const Folder& f) {
  sync();
  if (f.drive == g.cur) {
    if (int e = host::chdir(f.held)) return e;
    note_cwd();
  }
  Drive& d = g.d[f.drive];
  d.cur = f.dir;
  d.cur_dos = f.dir_dos;
  d.cwd = f.held;
  return kOk;
}

bool select(int n) {
  if (!present(n)) return false;
  sync();
  if (n == g.cur) return true;
  Drive& d = g.d[n];
  if (host::chdir(cwd_of(n)) != kOk) {
    d.cur = d.cur_dos = host::Chain();
    d.cwd = root(n).dir;
    if (host::chdir(d.cwd) != kOk) return false;
  }
  g.cur = n;
  note_cwd();
  return true;
}

bool list(int n, const host::Dir& dir, Listing* out) {
  out->entries.clear();
  out->dos.clear();
  const Names* f = folder(dir);
  if (!f) return false;
  std::vector<host::Entry> all(f->names.size());
  for (size_t i = 0; i < all.size(); ++i) all[i].name = f->names[i].name;
  if (!host::stat_entries(root(n), dir, &all)) return false;
  for (size_t i = 0; i < all.size(); ++i) {
    if (f->dos[i].empty() || !all[i].seen || hidden(n, dir, all[i].name)) continue;
    out->entries.push_back(std::move(all[i]));
    out->dos.push_back(f->dos[i]);
  }
  return true;
}

bool lookup(int n, const host::Dir& dir, std::string_view dos_name, std::string_view given, host::Entry* out,
            host::Place* at, std::string* dos_name_out, bool* unseen) {
  const Names* f = folder(dir);
  if (!f) return false;
  // A host name spelt out in full reaches its entry too, so that host paths
  // handed in by tools work; DOS itself would have cut it to 8.3.
  int cand[2] = {index_of_dos(*f, names::upcase(dos_name)), index_of_host(*f, cp437::to_utf8(given))};
  for (int k : cand) {
    if (k < 0 || hidden(n, dir, f->names[k].name)) continue;
    host::Entry e;
    e.name = f->names[k].name;
    host::Place p;
    if (!host::stat_entry(root(n), dir, &e, &p) || !e.seen) {
      if (unseen && e.exists) *unseen = true;
      continue;
    }
    if (dos_name_out) *dos_name_out = f->dos[k].empty() ? names::dos_names({e.name})[0] : f->dos[k];
    *out = std::move(e);
    *at = std::move(p);
    return true;
  }
  return false;
}

bool host_entry(int n, const host::Dir& dir, const std::string& host_name, host::Entry* out, std::string* dos_name,
                host::Place* at) {
  out->name = host_name;
  if (hidden(n, dir, host_name)) return false;
  if (!host::stat_entry(root(n), dir, out, at) || !out->exists) return false;
  if (dos_name) *dos_name = dos_name_in(folder(dir), host_name);
  return true;
}

void changed(const host::Dir& dir) {
  host::Stamp st;
  if (host::dir_stamp(dir, &st)) g_folders.erase(key_of(st));
}
void forget_listings() { g_folders.clear(); }

namespace {

// A drive letter in front of a DOS path: taken off, and the drive's
// number in *d.
int take_drive(std::string_view* p, int* d) {
  if (p->size() < 2 || (*p)[1] != ':') return kOk;
  char l = names::upcase((*p)[0]);
  if (l < 'A' || l > 'Z' || !g.d[l - 'A'].present) return kInvalidDrive;
  *d = l - 'A';
  p->remove_prefix(2);
  return kOk;
}

// The way of a resolve down a path: the folder reached, held, and its host
// and DOS names.
struct Way {
  host::Dir here;
  host::Chain comps, comps_dos;
  bool went_up = false;  // here is a folder below comps: found again from the root

  int catch_up(const host::Root& r) {
    if (!went_up) return kOk;
    if (host::walk(r, r.dir, comps.names(), &here) != kOk) return kPathNotFound;
    went_up = false;
    return kOk;
  }

  // Into the folder of a part of the path, as DOS names it.
  int down(int d, const host::Root& r, std::string_view part) {
    std::string s, dos;
    host::Entry e;
    host::Place at;
    if (!names::shorten(part, &s) || !lookup(d, here, s, part, &e, &at, &dos) || !e.is_dir) return kPathNotFound;
    host::Dir next;
    if (host::walk(r, here, {e.name}, &next) != kOk) return kPathNotFound;
    here = next;
    comps = comps.plus(e.name);
    comps_dos = comps_dos.plus(dos);
    return kOk;
  }
};

// The entry the last part of a resolved path names, if any.
void look_up_last(int d, std::string_view given, Path* out) {
  out->found = lookup(d, out->folder, out->last, given, &out->entry, &out->at, &out->entry_dos, &out->blocked);
  if (!out->found && !out->blocked) {
    // A link that is not seen still holds its host name.
    const Names* f = folder(out->folder);
    out->blocked = f && index_of_host(*f, cp437::to_utf8(out->last)) >= 0;
  }
}

}  // namespace

int resolve(std::string_view dos_path, Path* out, bool wildcards) {
  sync();
  *out = Path{};
  std::string_view p = dos_path;
  int d = g.cur;
  if (int e = take_drive(&p, &d)) return e;
  out->drive = d;
  const host::Root& r = root(d);
  if (!r.dir.ok()) return kPathNotFound;
  Way w;
  w.here = r.dir;
  if (p.empty() || (p[0] != '\\' && p[0] != '/')) {
    w.here = cwd_of(d);
    w.comps = g.d[d].cur;
    w.comps_dos = g.d[d].cur_dos;
  }
  const std::vector<std::string_view> parts = text::split(p, "\\/");
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (w.comps.empty()) return kPathNotFound;  // above a root
      w.comps = w.comps.up();
      w.comps_dos = w.comps_dos.up();
      w.went_up = true;
      continue;
    }
    if (int e = w.catch_up(r)) return e;
    if (i + 1 == parts.size()) {
      out->has_last = true;
      out->last_valid = names::shorten(part, &out->last, wildcards);
      if (!out->last_valid) out->last = std::string(part);
      break;
    }
    if (int e = w.down(d, r, part)) return e;
  }
  if (int e = w.catch_up(r)) return e;
  out->dir = w.comps;
  out->dir_dos = w.comps_dos;
  out->folder = w.here;
  out->at = {w.here, cp437::to_utf8(out->last)};
  if (out->has_last && out->last_valid && out->last.find_first_of("*?") == std::string::npos)
    look_up_last(d, parts.back(), out);
  return kOk;
}

int resolve_folder(std::string_view dos_path, Folder* out) {
  Path p;
  if (int e = resolve(dos_path, &p)) return e == kInvalidDrive ? kPathNotFound : e;
  *out = Folder{p.drive, p.dir, p.dir_dos, p.folder};
  if (p.has_last) {
    if (!p.found || !p.entry.is_dir) return kPathNotFound;
    if (int e = host::walk(root(p.drive), p.folder, {p.entry.name}, &out->held)) return e;
    out->dir = out->dir.plus(p.entry.name);
    out->dir_dos = out->dir_dos.plus(p.entry_dos);
  }
  return kOk;
}

bool to_dos(const std::string& host_abs, std::string* dos_path) {
  init();
  std::vector<std::string> rel;
  int n = drive_of(host_abs, &rel);
  if (n < 0) return false;
  std::string r;
  for (const std::string& c : dos_names_below(n, rel).names()) r += (r.empty() ? "" : "\\") + c;
  *dos_path = std::string(1, static_cast<char>('A' + n)) + ":\\" + r;
  return true;
}

std::string host_path(int n, const host::Dir& dir) {
  std::string p = drive(n).folder;
  for (const std::string& c : dir.real().names()) {
    if (p.back() != '/') p += '/';
    p += c;
  }
  return p;
}

void reset() {
  g = State{};
  g_folders.clear();
}

}  // namespace dos::mounts
