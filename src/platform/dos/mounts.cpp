#include "platform/dos/mounts.h"

#include <algorithm>
#include <unordered_map>

#include "platform/dos/cp437.h"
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
  int cwd_fd = -1;  // holds it, so that its identity stays its own
};
State g;

// The names of one folder and their DOS names.
struct Folder {
  host::Stamp stamp;
  bool trusted = false;
  std::vector<host::Name> names;  // sorted by host name
  std::vector<std::string> dos;   // DOS name of names[i]; empty: none
  std::vector<uint32_t> by_dos;   // indices of names, sorted by DOS name
  uint64_t used = 0;
};
std::unordered_map<std::string, Folder> g_folders;
uint64_t g_tick = 0;
const size_t kFolders = 32;
// A folder changed this recently may change again within the same tick of
// the host's file clock without its stamp showing it: such a listing is used
// once and not kept.
const int64_t kSettleNs = 50'000'000;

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
      dr.free = free;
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

void note_cwd() {
  if (g.cwd_fd >= 0) host::close(g.cwd_fd);
  g.cwd_fd = host::hold_cwd();
  g.cwd_known = g.cwd_fd >= 0 && host::cwd_stamp(&g.cwd);
}

// Takes the host working directory over as the current drive and directory.
// Outside every drive the host goes back to the DOS current directory.
void adopt_host_cwd() {
  std::string cwd = host::getcwd();
  std::vector<std::string> rel;
  int n = cwd.empty() ? -1 : drive_of(cwd, &rel);
  if (n >= 0) {
    g.cur = n;
    g.d[n].cur = rel;
  } else if (host::chdir(host_path(g.cur, g.d[g.cur].cur)) != kOk) {
    g.d[g.cur].cur.clear();
    (void)host::chdir(g.d[g.cur].folder);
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

// The names of a folder, from the cache while the folder is unchanged.
const Folder* folder(const std::string& host_dir) {
  host::Stamp st;
  if (!host::dir_stamp(host_dir, &st)) return nullptr;
  auto it = g_folders.find(host_dir);
  if (it != g_folders.end() && it->second.trusted && it->second.stamp == st) {
    it->second.used = ++g_tick;
    return &it->second;
  }
  int64_t t0 = host::now_ns();
  Folder f;
  if (!host::list_names(host_dir, &f.names)) return nullptr;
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
      host::dir_stamp(host_dir, &after) && after == st && st.mtime_ns < t0 - kSettleNs && st.ctime_ns < t0 - kSettleNs;
  f.used = ++g_tick;
  if (g_folders.size() >= kFolders && g_folders.find(host_dir) == g_folders.end()) {
    auto oldest = std::min_element(g_folders.begin(), g_folders.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    g_folders.erase(oldest);
  }
  Folder& slot = g_folders[host_dir];
  slot = std::move(f);
  return &slot;
}

int index_of_host(const Folder& f, std::string_view name) {
  auto it = std::lower_bound(f.names.begin(), f.names.end(), name,
                             [](const host::Name& a, std::string_view b) { return a.name < b; });
  return it != f.names.end() && it->name == name ? static_cast<int>(it - f.names.begin()) : -1;
}

int index_of_dos(const Folder& f, const std::string& up) {
  auto it = std::lower_bound(f.by_dos.begin(), f.by_dos.end(), up,
                             [&](uint32_t a, const std::string& b) { return f.dos[a] < b; });
  return it != f.by_dos.end() && f.dos[*it] == up ? static_cast<int>(*it) : -1;
}

std::string join(const std::string& dir, const std::string& name) {
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// A symbolic link is seen only when its target lies inside its drive's folder.
bool visible(int n, const std::string& host_dir, const host::Entry& e) {
  if (!e.exists) return false;
  if (!e.is_link) return true;
  std::string real = host::realpath(join(host_dir, e.name));
  return !real.empty() && inside(real, g.d[n].folder);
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

int current() {
  sync();
  return g.cur;
}

std::vector<std::string> current_dir(int n) {
  sync();
  return g.d[n].cur;
}

int set_current_dir(int n, const std::vector<std::string>& comps) {
  sync();
  if (n == g.cur) {
    if (int e = host::chdir(host_path(n, comps))) return e;
    note_cwd();
  }
  g.d[n].cur = comps;
  return kOk;
}

bool select(int n) {
  if (!present(n)) return false;
  sync();
  if (n == g.cur) return true;
  if (host::chdir(host_path(n, g.d[n].cur)) != kOk) {
    if (host::chdir(g.d[n].folder) != kOk) return false;
    g.d[n].cur.clear();
  }
  g.cur = n;
  note_cwd();
  return true;
}

std::string host_path(int n, const std::vector<std::string>& comps) {
  std::string p = drive(n).folder;
  for (const std::string& c : comps) {
    if (p.back() != '/') p += '/';
    p += c;
  }
  return p;
}

bool list(int n, const std::vector<std::string>& dir, Listing* out) {
  out->entries.clear();
  out->dos.clear();
  std::string hd = host_path(n, dir);
  const Folder* f = folder(hd);
  if (!f) return false;
  std::vector<host::Entry> all(f->names.size());
  for (size_t i = 0; i < all.size(); ++i) all[i].name = f->names[i].name;
  if (!host::stat_entries(hd, &all)) return false;
  for (size_t i = 0; i < all.size(); ++i) {
    if (f->dos[i].empty() || !visible(n, hd, all[i])) continue;
    out->entries.push_back(std::move(all[i]));
    out->dos.push_back(f->dos[i]);
  }
  return true;
}

bool lookup(int n, const std::vector<std::string>& dir, std::string_view dos_name, std::string_view given,
            host::Entry* out, bool* unseen) {
  std::string hd = host_path(n, dir);
  const Folder* f = folder(hd);
  if (!f) return false;
  // A host name spelt out in full reaches its entry too, so that host paths
  // handed in by tools work; DOS itself would have cut it to 8.3.
  int cand[2] = {index_of_dos(*f, names::upcase(dos_name)), index_of_host(*f, cp437::to_utf8(given))};
  for (int k : cand) {
    if (k < 0) continue;
    host::Entry e;
    e.name = f->names[k].name;
    if (!host::stat_entry(hd, &e) || !visible(n, hd, e)) {
      if (unseen && e.exists) *unseen = true;
      continue;
    }
    *out = std::move(e);
    return true;
  }
  return false;
}

int find_host_name(const Listing& l, std::string_view host_name) {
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

void changed(const std::string& host_dir) { g_folders.erase(host_dir); }
void forget_listings() { g_folders.clear(); }

std::string Path::host_file() const { return join(host_dir(), found ? entry.name : cp437::to_utf8(last)); }

int resolve(std::string_view dos_path, Path* out, bool wildcards) {
  sync();
  *out = Path{};
  std::string_view p = dos_path;
  int d = g.cur;
  if (p.size() >= 2 && p[1] == ':') {
    char l = names::upcase(p[0]);
    if (l < 'A' || l > 'Z' || !g.d[l - 'A'].present) return kInvalidDrive;
    d = l - 'A';
    p.remove_prefix(2);
  }
  out->drive = d;
  std::vector<std::string> comps;
  if (p.empty() || (p[0] != '\\' && p[0] != '/')) comps = g.d[d].cur;
  const std::vector<std::string_view> parts = text::split(p, "\\/");
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (comps.empty()) return kPathNotFound;  // above a root
      comps.pop_back();
      continue;
    }
    if (i + 1 == parts.size()) {
      out->has_last = true;
      out->last_valid = names::shorten(part, &out->last, wildcards);
      if (!out->last_valid) out->last = std::string(part);
      break;
    }
    std::string s;
    host::Entry e;
    if (!names::shorten(part, &s) || !lookup(d, comps, s, part, &e) || !e.is_dir) return kPathNotFound;
    comps.push_back(e.name);
  }
  out->dir = comps;
  std::string dir = out->host_dir();
  if (host::kind(dir) != host::Kind::Dir) return kPathNotFound;
  // A current directory reached through a link that has since been turned
  // elsewhere leads out no more than a fresh path does.
  if (g.d[d].folder != "/" && !inside(host::realpath(dir), g.d[d].folder)) return kPathNotFound;
  if (out->has_last && out->last_valid && out->last.find_first_of("*?") == std::string::npos) {
    out->found = lookup(d, comps, out->last, parts.back(), &out->entry, &out->blocked);
    if (!out->found && !out->blocked) {
      // A link that is not seen still holds its host name.
      const Folder* f = folder(dir);
      out->blocked = f && index_of_host(*f, cp437::to_utf8(out->last)) >= 0;
    }
  }
  return kOk;
}

int resolve_folder(std::string_view dos_path, int* drive, std::vector<std::string>* dir) {
  Path p;
  if (int e = resolve(dos_path, &p)) return e == kInvalidDrive ? kPathNotFound : e;
  *drive = p.drive;
  *dir = p.dir;
  if (p.has_last) {
    if (!p.found || !p.entry.is_dir) return kPathNotFound;
    dir->push_back(p.entry.name);
  }
  return kOk;
}

std::string dos_dir(int n, const std::vector<std::string>& comps) {
  std::string r;
  std::vector<std::string> at;
  for (const std::string& c : comps) {
    std::string name;
    const Folder* f = folder(host_path(n, at));
    int k = f ? index_of_host(*f, c) : -1;
    name = k >= 0 && !f->dos[k].empty() ? f->dos[k] : names::dos_names({c})[0];
    if (!r.empty()) r += '\\';
    r += name;
    at.push_back(c);
  }
  return r;
}

bool to_dos(const std::string& host_abs, std::string* dos_path) {
  init();
  std::vector<std::string> rel;
  int n = drive_of(host_abs, &rel);
  if (n < 0) return false;
  *dos_path = std::string(1, static_cast<char>('A' + n)) + ":\\" + dos_dir(n, rel);
  return true;
}

void reset() {
  if (g.cwd_fd >= 0) host::close(g.cwd_fd);
  g = State{};
  g_folders.clear();
}

}  // namespace dos::mounts
