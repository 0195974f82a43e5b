/*
 * Maps DOS drives and paths onto host folders and back, over one drive table that is filled from
 * the setting on first use. The host working directory decides the current drive and its
 * directory; the table keeps the directories of the other drives. A path is resolved part by part:
 * the folder reached so far is listed, the part is looked up there, and the host name found leads
 * on to the next. The way back cuts the drive's folder off a host path and lists level after level
 * for the DOS names.
 */
#include "platform/dos/drives.h"

#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/names.h"

namespace dos::drives {
namespace {

struct State {
  bool ready = false;
  Drive d[26];
  // The last drive known to be current (0 = A, so 2 is C); it answers only while the host working
  // directory is unreadable or outside every drive.
  int cur = 2;
};
State g;

// The limit of 18 digits keeps the sum below 10^18, so it cannot overflow 64 bits. On failure v is
// left untouched.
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
  // The sizes are split off from the right, and only when both are plain numbers:
  // "/srv/floppy:1457664:1000000" gives the folder "/srv/floppy", while the colon in "/mnt/a:b"
  // stays part of the folder name.
  size_t c2 = folder.rfind(':');
  if (c2 != std::string_view::npos && c2 > 0) {
    size_t c1 = folder.rfind(':', c2 - 1);
    uint64_t total, free;
    if (c1 != std::string_view::npos && digits(folder.substr(c1 + 1, c2 - c1 - 1), &total) &&
        digits(folder.substr(c2 + 1), &free)) {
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
  // The table is written only after every check has passed, so a rejected entry leaves its letter
  // free for a later one.
  g.d[n] = dr;
}

// The drive whose folder is the longest prefix of a host path, and the host
// names below that folder; -1 outside every drive.
int drive_of(const std::string& host_abs, std::vector<std::string>* rel) {
  int best = -1;
  size_t best_len = 0;
  for (int n = 0; n < 26; ++n) {
    const Drive& d = g.d[n];
    if (!d.present) continue;
    const std::string& f = d.folder;
    // The character after the prefix must be a '/', so that "/srv/ab" does not count as inside
    // "/srv/a".
    bool inside = f == "/" || host_abs == f ||
                  (host_abs.size() > f.size() && host_abs.compare(0, f.size(), f) == 0 && host_abs[f.size()] == '/');
    // Of two drives on the same folder the lower letter wins, because only a longer folder
    // replaces the best so far.
    if (inside && (best < 0 || f.size() > best_len)) best = n, best_len = f.size();
  }
  if (best >= 0 && rel) {
    rel->clear();
    // With the folder "/mnt/stick", the path "/mnt/stick/a/b" leaves "/a/b", which gives a and b;
    // the empty piece before the first '/' is skipped.
    std::string_view r = std::string_view(host_abs).substr(g.d[best].folder == "/" ? 0 : best_len);
    size_t pos = 0;
    while (pos <= r.size()) {
      size_t next = r.find('/', pos);
      if (next == std::string_view::npos) next = r.size();
      if (next > pos) rel->emplace_back(r.substr(pos, next - pos));
      pos = next + 1;
    }
  }
  return best;
}

void init() {
  if (g.ready) return;
  g.ready = true;
  bool set = false;
  std::string setting = host::getenv("ZEVANORT_DRIVES", &set);
  if (!set || setting.find_first_not_of(" ;") == std::string::npos) setting = "C=/";
  size_t pos = 0;
  while (pos <= setting.size()) {
    size_t next = setting.find(';', pos);
    if (next == std::string::npos) next = setting.size();
    std::string_view e = std::string_view(setting).substr(pos, next - pos);
    if (!e.empty()) add_entry(e);
    pos = next + 1;
  }
  int first = -1;
  for (int n = 0; n < 26 && first < 0; ++n)
    if (g.d[n].present) first = n;
  if (first < 0) {
    host::report("ZEVANORT_DRIVES: kein gültiges Laufwerk, C=/ wird genommen");
    g.d[2] = Drive{true, "/", false, 0, 0, {}};
    first = 2;
  }
  // First listed drive, not first letter: the current drive when the host
  // working directory lies outside every drive.
  size_t eq = setting.find('=');
  if (eq == 1) {
    int l = names::upcase(setting[0]) - 'A';
    if (l >= 0 && l < 26 && g.d[l].present) first = l;
  }
  g.cur = first;
  std::string cwd = host::getcwd();
  // A working directory that already lies on a drive is kept, and current() then answers that
  // drive instead of the first listed one.
  if (cwd.empty() || drive_of(cwd, nullptr) < 0) host::chdir(g.d[first].folder);
}

}  // namespace

Drive& drive(int n) {
  init();
  return g.d[n];
}

// Checks the range before it indexes the table, which drive() does not; numbers that may lie
// outside 0 to 25 have to pass here first.
bool present(int n) {
  init();
  return n >= 0 && n < 26 && g.d[n].present;
}

int current() {
  init();
  std::string cwd = host::getcwd();
  if (!cwd.empty()) {
    int n = drive_of(cwd, nullptr);
    if (n >= 0) g.cur = n;
  }
  return g.cur;
}

std::vector<std::string> current_dir(int n) {
  init();
  if (n == current()) {
    std::vector<std::string> rel;
    std::string cwd = host::getcwd();
    if (!cwd.empty() && drive_of(cwd, &rel) == n) return rel;
  }
  // The stored directory of the current drive may be out of date, so it serves only when the
  // working directory gives no answer.
  return g.d[n].cur;
}

void set_current_dir(int n, const std::vector<std::string>& comps) {
  init();
  if (n == current()) host::chdir(host_path(n, comps));
  else g.d[n].cur = comps;
}

bool select(int n) {
  if (!present(n)) return false;
  int c = current();
  if (c == n) return true;
  // Must come before the chdir: afterwards the working directory no longer shows where the old
  // drive stood.
  g.d[c].cur = current_dir(c);
  if (!host::chdir(host_path(n, g.d[n].cur))) {
    // The remembered directory cannot be entered, so the drive starts again at its root.
    g.d[n].cur.clear();
    if (!host::chdir(g.d[n].folder)) return false;
  }
  g.cur = n;
  return true;
}

std::string host_path(int n, const std::vector<std::string>& comps) {
  std::string p = drive(n).folder;
  for (const std::string& c : comps) {
    // A drive on "/" already ends in a slash; the test avoids "//name".
    if (p.back() != '/') p += '/';
    p += c;
  }
  return p;
}

bool list(const std::string& host_dir, Listing* out) {
  if (!host::list_dir(host_dir, &out->entries)) return false;
  std::vector<std::string> hn;
  hn.reserve(out->entries.size());
  for (const host::Entry& e : out->entries) hn.push_back(e.name);
  out->dos = names::dos_names(hn);
  return true;
}

// The whole folder is searched by DOS name before any host name is tried, so a DOS name wins over
// a host spelling.
int find(const Listing& l, std::string_view dos_name, std::string_view given) {
  std::string up = names::upcase(dos_name);
  for (size_t i = 0; i < l.dos.size(); ++i)
    if (l.dos[i] == up) return static_cast<int>(i);
  // A host name spelt out in full reaches its entry too, so that host paths
  // handed in by tools work; DOS itself would have cut it to 8.3.
  std::string utf8 = cp437::to_utf8(given);
  for (size_t i = 0; i < l.entries.size(); ++i)
    if (l.entries[i].name == utf8) return static_cast<int>(i);
  return -1;
}

std::string Path::host_file() const {
  std::string p = host_dir();
  if (p.back() != '/') p += '/';
  return p + (found ? entry.name : cp437::to_utf8(last));
}

int resolve(std::string_view dos_path, Path* out, bool wildcards) {
  init();
  *out = Path{};
  std::string_view p = dos_path;
  int d = current();
  if (p.size() >= 2 && p[1] == ':') {
    char l = names::upcase(p[0]);
    if (l < 'A' || l > 'Z' || !g.d[l - 'A'].present) return kInvalidDrive;
    d = l - 'A';
    p.remove_prefix(2);
  }
  out->drive = d;
  std::vector<std::string> comps;
  // "C:FILE" starts from the current directory of C, "C:\FILE" from its root with comps empty.
  if (p.empty() || (p[0] != '\\' && p[0] != '/')) comps = current_dir(d);
  std::vector<std::string_view> parts;
  size_t pos = 0;
  // The bound includes p.size(), so a closing separator yields an empty last part: "\WORK\" splits
  // into "", "WORK", "". WORK is then walked as a folder and has_last stays false, while "\WORK"
  // leaves it as the last part.
  while (pos <= p.size()) {
    size_t next = p.find_first_of("\\/", pos);
    if (next == std::string_view::npos) next = p.size();
    parts.push_back(p.substr(pos, next - pos));
    pos = next + 1;
  }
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
      // A name DOS does not accept is no error here: the call still answers kOk, and the caller
      // has to look at last_valid.
      if (!out->last_valid) out->last = std::string(part);
      break;
    }
    std::string s;
    Listing l;
    if (!names::shorten(part, &s) || !list(host_path(d, comps), &l)) return kPathNotFound;
    int k = find(l, s, part);
    if (k < 0 || !l.entries[k].is_dir) return kPathNotFound;
    comps.push_back(l.entries[k].name);
  }
  out->dir = comps;
  std::string dir = out->host_dir();
  // The parts walked were checked, but a remembered current directory may have gone since.
  if (host::kind(dir) != host::Kind::Dir) return kPathNotFound;
  if (out->has_last && out->last_valid && out->last.find_first_of("*?") == std::string::npos) {
    Listing l;
    if (!list(dir, &l)) return kPathNotFound;
    int k = find(l, out->last, parts.back());
    // A missing last part also answers kOk with found false, so that a caller can create it.
    if (k >= 0) {
      out->found = true;
      out->entry = l.entries[k];
    }
  }
  return kOk;
}

std::string dos_dir(int n, const std::vector<std::string>& comps) {
  std::string r;
  std::vector<std::string> at;
  for (const std::string& c : comps) {
    std::string name;
    Listing l;
    if (list(host_path(n, at), &l)) {
      for (size_t i = 0; i < l.entries.size(); ++i)
        if (l.entries[i].name == c) name = l.dos[i];
    }
    // A level that cannot be listed, or no longer holds the name, gets a DOS name made from the
    // host name alone.
    if (name.empty()) name = names::dos_names({c})[0];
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

// The host working directory stays where it is, so the next init() starts from there.
void reset() { g = State{}; }

}  // namespace dos::drives
