// zevconv: the batch converter. Converts saved drawings (.ZEV files, copies
// of zev.tmp) from the host's command line into the five formats of the
// suite, with the bytes the suite's converters write, and into SVG, PDF, EPS
// and PNG at true size (pages.h):
//
//   zevconv [-f hpgl,dxf,ps,tiff,pcx,svg,pdf,eps,png] [-t TABLE.INF] [-o DIR|-] [-j N] [--force]
//           [-q|-v] [--line-width MM] [--dpi N] [--fit-drawing] [--paper PAPER [--fit]] FILE.ZEV...|-
//
// It runs outside the launcher's chain: no start check, no start.inf, no
// work files in the program directory. The paths on its command line are
// host paths; it reaches them through the DOS layer.
//
// Each drawing is converted in a child process (a copy of this program), so
// that a drawing that stops on an error stops nothing else; -j N children
// run at once. A child converts its drawing into all its formats from one
// reading. When there are fewer drawings than children allowed, a drawing's
// formats are shared out among several children, each reading it itself.
// Every output is written to a temporary file in its folder (a replacement,
// dos::replace_begin_host) that the parent makes before the child starts
// and the child writes; when its child reports it finished, it is put in
// place in one step, so that an output appears complete or not at all.
// Without --force an output that appeared meanwhile is kept. An output is
// named after its drawing's host name and compared as the host compares
// names: FOO.HGL is not the output of foo.zev. The temporary files have no
// names until they are complete, so that a run killed outright leaves
// nothing behind; the children of a killed run end with it.
//
// "-" as a drawing is standard input, read to its end before any child
// starts. With -o - the one output is written to a temporary file too
// (in the host's folder for them) and goes to standard output only when it
// is whole.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/numtext.h"
#include "convert/page.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/host.h"
#include "platform/dos/hostpaths.h"
#include "platform/dos/names.h"
#include "platform/dos/replace.h"
#include "platform/sys/tasks.h"
#include "platform/sys/userdir.h"
#include "tools/zevconv/options.h"
#include "tools/zevconv/unit.h"
#include "zev_version.h"

namespace zevconv {
namespace {

// Exit codes of a child: 0 when every format was written, kPartial plus the
// failed formats when it reported them itself (a bit for each format of
// the child, the first it has as bit 0, so at most kChildFormats of them),
// kUnreadable when it could not open the drawing (the parent says so, once
// for the drawing however many children it has); any other code (a
// run-time error stop, 100 and 101 among them, or 128 + a signal) fails all
// its formats. kPartial + 0 is never a report of failed formats.
constexpr int kPartial = 192;
constexpr int kChildFormats = 6;
constexpr int kUnreadable = kPartial;

// The failed formats of a child in its exit code, and back.
int partial_code(unsigned failed, unsigned formats) {
  int code = 0, bit = 0;
  for (int f = 0; f < kFormatCount; ++f) {
    if (!(formats & (1u << f))) continue;
    if (failed & (1u << f)) code |= 1 << bit;
    ++bit;
  }
  return kPartial + code;
}

unsigned partial_failed(int code, unsigned formats) {
  unsigned failed = 0;
  int bit = 0;
  for (int f = 0; f < kFormatCount; ++f) {
    if (!(formats & (1u << f))) continue;
    if ((code - kPartial) & (1 << bit)) failed |= 1u << f;
    ++bit;
  }
  return failed;
}

// Cost of a group of formats in one child, for sharing a drawing's formats
// out among children: the vector formats write most, a PNG fills most.
constexpr int kCost[kFormatCount] = {1, 5, 3, 2, 2, 12, 25, 20, 100};

void error(const std::string& text) { sys::error_line("zevconv: " + text); }

std::string cp(const std::string& utf8) { return cp437::from_utf8(utf8); }

// A drawing of the command line and its outputs.
struct Input {
  std::string arg;                     // host path as given (UTF-8), "-" for standard input
  std::string name;                    // as messages name it (CP437)
  std::string dos;                     // DOS path (none for standard input)
  std::string out_dir;                 // DOS path of the output folder
  std::string out_host_dir;            // the same as a host path, for -v ("" for the working folder)
  std::string out_name[kFormatCount];  // host names of the outputs
  bool ok = true;
  bool unreadable_told = false;  // a child could not read it, and the user knows
  Source source;                 // where the children read it
};

// A key that two names share when they name one entry: the folder (a DOS
// path, which does not tell case apart) and the host name as spelt, which
// the host tells apart: FOO.HGL and foo.hgl are two outputs of two drawings.
std::string entry_key(const std::string& dir, const std::string& host_name) {
  return dos::names::upcase(dir) + "\\" + host_name;
}

// The longest name of a host folder's entry, in bytes (NAME_MAX).
constexpr size_t kMaxHostName = 255;

std::string in_folder(const std::string& dir, const std::string& name) {
  return dir + (dir.back() == '\\' ? "" : "\\") + name;
}

// Where the calibration is read: the DOS path, and how messages name it.
bool table_path(const Options& o, std::string* path, std::string* shown) {
  // Without -t: the table.inf of the user's own program directory of this
  // installation (the one setup wrote), else the one beside zevconv.
  const std::string mine = o.table.empty() ? sys::userdir::of_installation(sys::userdir::own_folder()) : "";
  const std::string mine_table = mine + "/" + files::kTableInf;
  if (!mine.empty() && dos::host::kind(mine_table) == dos::host::Kind::File) {
    if (int e = dos::host_to_dos_path(mine_table, path)) {
      error(T("Kalibrierung ") + cp(mine_table) + T(" nicht lesbar, ") + dos_error_text(e));
      return false;
    }
    *shown = std::string(files::kTableInf) + " (" + *path + ")";
  } else if (o.table.empty()) {
    std::string folder;
    if (int e = dos::program_folder(&folder)) {
      error(T("Programmordner nicht gefunden, ") + dos_error_text(e));
      return false;
    }
    *path = folder + (folder.back() == '\\' ? "" : "\\") + dos::names::upcase(files::kTableInf);
    *shown = std::string(files::kTableInf) + " (" + *path + ")";
  } else {
    *shown = cp(o.table);
    if (int e = dos::host_to_dos_path(o.table, path)) {
      error(T("Kalibrierung ") + *shown + T(" nicht lesbar, ") + dos_error_text(e));
      return false;
    }
  }
  return true;
}

// The converters report a line that is no number and go on with 0; the
// step counts (lines 1 and 2) are used by none of them, the size of the
// tracing area (lines 3 and 4) by every one.
bool numbers_usable(const std::vector<zev_graph::BadLine>& bad, const std::string& shown) {
  for (const zev_graph::BadLine& b : bad) {
    const std::string what =
        T("Kalibrierung ") + shown + ": Zeile " + rt::int_str(b.number) + T(" (\"") + b.text + T("\") ist keine Zahl");
    if (b.number <= 2) {
      error(what + T("; die Schritte braucht zevconv nicht"));
      continue;
    }
    error(what);
    return false;
  }
  return true;
}

// The pages of the chosen formats must be possible on the tracing area.
bool pages_possible(const Options& o, const zev_graph::TabletCalibration& c, const std::string& shown) {
  // Those of the kernel's formats first.
  for (bool raster : {false, true}) {
    unsigned mine = raster ? (1u << kTiff | 1u << kPcx) : (1u << kDxf | 1u << kPs);
    if (!(o.formats & mine)) continue;
    convert::Page page;
    std::string refusal = convert::page_size(raster, c.width_mm, c.height_mm, &page);
    if (refusal.empty()) continue;
    if (refusal.rfind("Fehler: ", 0) == 0) refusal.erase(0, 8);
    error(T("Kalibrierung ") + shown + ": " + refusal +
          (raster ? T(" (für TIFF und PCX)") : T(" (für DXF und PostScript)")));
    return false;
  }
  // Then those of the page formats (a page round the figures depends on
  // the drawing; the paper fits or not by drawing).
  if (o.page.fit_drawing) return true;
  PageOptions area = o.page;
  area.paper.clear();
  for (Format f : {kSvg, kPdf, kEps, kPng}) {
    if (!(o.formats & (1u << f))) continue;
    sheet::Layout l;
    std::string note;
    std::string refusal = page_layout(page_kind(f), area, c, nullptr, &l, &note);
    if (refusal.empty()) continue;
    error(T("Kalibrierung ") + shown + ": " + refusal + T(" (für ") + kFormats[f].label + ")");
    return false;
  }
  return true;
}

// The calibration of every output: read and checked for the chosen formats.
bool read_table(const Options& o, zev_graph::TabletCalibration* c) {
  std::string path, shown;
  if (!table_path(o, &path, &shown)) return false;
  std::vector<zev_graph::BadLine> bad;
  if (int e = zev_graph::read_calibration_file(path, c, &bad)) {
    error(T("Kalibrierung ") + shown + T(" nicht lesbar, ") + dos_error_text(e));
    return false;
  }
  return numbers_usable(bad, shown) && pages_possible(o, *c, shown);
}

// The DOS path of a drawing named on the command line; false (with the
// message given) when there is none, or a folder.
bool find_drawing(Input& in) {
  dos::HostEntry entry = dos::HostEntry::File;
  if (int e = dos::host_to_dos_path(in.arg, &in.dos, &entry)) {
    error(in.name + (e == dos::kInvalidDrive ? T(": liegt auf keinem Laufwerk (ZEVANORT_DRIVES)")
                                             : T(": nicht gefunden, ") + dos_error_text(e)));
    return false;
  }
  if (entry == dos::HostEntry::Folder) {
    error(in.name + T(": ist ein Ordner, keine Zeichnung"));
    return false;
  }
  if (entry == dos::HostEntry::None) {
    error(in.name + T(": nicht gefunden, ") + dos_error_text(dos::kFileNotFound));
    return false;
  }
  return true;
}

// The outputs of a drawing may be written: no name too long, none the
// drawing itself (own_key) or an output of another drawing. Claims them.
bool outputs_free(const Options& o, const Input& in, const std::string& own_key,
                  std::map<std::string, std::string>& claimed) {
  const std::string& name = in.name;
  for (int f = 0; f < kFormatCount; ++f) {
    if (!(o.formats & (1u << f)) || in.out_name[f].size() <= kMaxHostName) continue;
    error(name + ": " + T("der Name der Ausgabe ") + kFormats[f].label + T(" wäre ") +
          rt::int_str(static_cast<int64_t>(in.out_name[f].size())) + T(" Bytes lang (höchstens ") +
          rt::int_str(static_cast<int64_t>(kMaxHostName)) + T("); nichts geschrieben"));
    return false;
  }
  for (int f = 0; f < kFormatCount; ++f) {
    if (!(o.formats & (1u << f))) continue;
    const std::string& out = in.out_name[f];
    std::string key = entry_key(in.out_dir, out);
    if (key == own_key) {
      error(name + ": " + cp(out) + T(" wäre die Zeichnung selbst; nichts geschrieben"));
      return false;
    }
    if (auto it = claimed.find(key); it != claimed.end()) {
      error(name + ": " + cp(out) + T(" ist schon die Ausgabe von ") + it->second + T("; nichts geschrieben"));
      return false;
    }
  }
  for (int f = 0; f < kFormatCount; ++f)
    if (o.formats & (1u << f)) claimed.emplace(entry_key(in.out_dir, in.out_name[f]), name);
  return true;
}

// Checks a drawing and the names of its outputs; answers false (with the
// message given) when nothing of it is to be written. Whether the outputs
// exist already is looked at afterwards, for all drawings of a folder at
// once (check_existing).
bool check_input(const Options& o, const std::string& out_dir, Input& in, std::map<std::string, std::string>& claimed,
                 std::map<std::string, std::string>& folders, const std::string* standard_input) {
  const bool from_stdin = in.arg == "-";
  in.name = from_stdin ? T("(Standardeingabe)") : cp(in.arg);
  if (!from_stdin && !find_drawing(in)) return false;
  std::string dir, base, in_dir;
  if (from_stdin) {
    // Named after kStdinName in the working folder, or in the folder of -o.
    dir = ".";
    base = kStdinName;
  } else {
    split_host_path(in.arg, &dir, &base);
  }
  if (auto it = folders.find(dir); it != folders.end()) {
    in_dir = it->second;
  } else if (int e = dos::host_to_dos_path(dir, &in_dir)) {
    error(in.name + T(": Ordner nicht gefunden, ") + dos_error_text(e));
    return false;
  } else {
    folders[dir] = in_dir;
  }
  in.out_dir = out_dir.empty() ? in_dir : out_dir;
  in.out_host_dir = !o.out_dir.empty() ? o.out_dir : dir == "." ? "" : dir;
  output_names(base, in.out_name);
  // A file that is not a drawing is refused, not turned into empty outputs.
  Source& src = in.source;
  src.dos_path = in.dos;
  src.bytes = from_stdin ? standard_input : nullptr;
  if (!from_stdin) {
    src.folder = in_dir;
    src.host_name = base;
  }
  int read_error = 0;
  std::string refusal = not_a_drawing(src, &read_error);
  if (!refusal.empty()) {
    error(in.name + ": " + refusal + (read_error ? ", " + dos_error_text(read_error) : std::string()));
    return false;
  }
  if (o.to_stdout) return true;
  return outputs_free(o, in, entry_key(in_dir, base), claimed);
}

// Drawings with an output that exists already are refused, unless
// --force is given: one look at each output folder for all its drawings.
void check_existing(const Options& o, std::vector<Input>& inputs) {
  if (o.force || o.to_stdout) return;
  std::map<std::string, std::vector<size_t>> by_folder;
  for (size_t i = 0; i < inputs.size(); ++i)
    if (inputs[i].ok) by_folder[inputs[i].out_dir].push_back(i);
  std::map<size_t, std::string> existing;
  for (const auto& [dir, members] : by_folder) {
    std::vector<std::string> names;
    std::vector<std::pair<size_t, int>> owner;
    for (size_t i : members)
      for (int f = 0; f < kFormatCount; ++f)
        if (o.formats & (1u << f)) {
          names.push_back(inputs[i].out_name[f]);
          owner.emplace_back(i, f);
        }
    std::vector<bool> found;
    if (int e = dos::host_names_exist(dir, names, &found)) {
      for (size_t i : members) {
        error(cp(inputs[i].arg) + T(": Ausgabeordner nicht erreichbar, ") + dos_error_text(e));
        inputs[i].ok = false;
      }
      continue;
    }
    for (size_t k = 0; k < names.size(); ++k) {
      if (!found[k]) continue;
      std::string& list = existing[owner[k].first];
      list += (list.empty() ? "" : ", ") + cp(names[k]);
    }
  }
  for (const auto& [i, list] : existing) {
    error(cp(inputs[i].arg) + ": " + list +
          T(" gibt es schon; nichts geschrieben (--force ersetzt vorhandene Ausgaben)"));
    inputs[i].ok = false;
  }
}

// The formats of a drawing shared out among `groups` children, the dearest
// first, each to the child with the least so far. TIFF and PCX share one
// page, so they stay together; so do DXF and PostScript in one child.
std::vector<unsigned> share_out(unsigned formats, int groups) {
  struct Part {
    unsigned bits;
    int cost;
  };
  std::vector<Part> parts;
  for (Format f : {kDxf, kPs, kHpgl, kSvg, kPdf, kEps, kPng})
    if (formats & (1u << f)) parts.push_back({1u << f, kCost[f]});
  unsigned raster = formats & (1u << kTiff | 1u << kPcx);
  if (raster) parts.push_back({raster, kCost[kTiff]});
  std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.cost > b.cost; });
  if (groups > static_cast<int>(parts.size())) groups = static_cast<int>(parts.size());
  if (groups < 1) groups = 1;
  std::vector<unsigned> bits(static_cast<size_t>(groups), 0);
  std::vector<int> load(static_cast<size_t>(groups), 0);
  auto count = [](unsigned b) { return __builtin_popcount(b); };
  for (const Part& p : parts) {
    // The least loaded child with room for the part; a further one when
    // none has (a child reports at most kChildFormats formats).
    size_t best = bits.size();
    for (size_t i = 0; i < bits.size(); ++i)
      if (count(bits[i] | p.bits) <= kChildFormats && (best == bits.size() || load[i] < load[best])) best = i;
    if (best == bits.size()) {
      bits.push_back(0);
      load.push_back(0);
    }
    bits[best] |= p.bits;
    load[best] += p.cost;
  }
  return bits;
}

struct Work {
  Unit unit;
  size_t input = 0;
  long task = 0;
  dos::Replacement out[kFormatCount];  // the outputs, begun when the child starts
};

int run_unit(void* p) {
  Unit& u = *static_cast<Unit*>(p);
  unsigned failed = convert_unit(u);
  if (!u.unreadable.empty()) return kUnreadable;
  if (!u.quiet)
    for (const std::string& note : u.notes) error(u.name + ": " + note);
  for (int f = 0; f < kFormatCount; ++f)
    if (failed & (1u << f)) error(u.name + ": " + kFormats[f].label + T(" nicht geschrieben: ") + u.reason[f]);
  return failed ? partial_code(failed, u.formats) : 0;
}

// A child that could not be started.
constexpr int kNoChild = 126;
// The end of a run that a signal stopped, whichever it was: as after Ctrl-C.
constexpr int kInterrupted = 130;

std::string stop_text(int code) {
  if (code == kNoChild) return T("kein Prozess zu starten");
  if (code == sys::kTaskLost) return T("das Ende des Prozesses ist nicht zu erfahren");
  if (code == 100) return T("Lesefehler in der Zeichnung");
  if (code == 101) return T("Schreibfehler");
  if (code > 128) return T("abgebrochen (Signal ") + rt::int_str(code - 128) + ")";
  return T("Abbruch mit Code ") + rt::int_str(code);
}

// A finished output to standard output: the temporary file goes at once
// (nothing stays behind, whatever ends this program while it copies), its
// bytes follow.
bool copy_to_stdout(dos::Replacement& r, const std::string& name) {
  dos::Handle h;
  if (int e = dos::replace_take(r, &h)) {
    error(name + T(": Ausgabe nicht lesbar, ") + dos_error_text(e));
    return false;
  }
  std::string buf(65536, '\0');
  int e = 0;
  for (;;) {
    uint32_t got = 0, written = 0;
    if ((e = dos::read(h, buf.data(), static_cast<uint32_t>(buf.size()), &got)) != 0 || got == 0) break;
    if ((e = dos::write(dos::kStdOut, buf.data(), got, &written)) == 0 && written < got) e = dos::kDiskFull;
    if (e != 0) break;
  }
  dos::close(h);
  if (e != 0) error(name + T(": Standardausgabe nicht geschrieben, ") + dos_error_text(e));
  return e == 0;
}

// Where a written output is for -v: its host path.
std::string shown_output(const Input& in, int f) {
  const std::string& dir = in.out_host_dir;
  return cp(dir.empty() ? in.out_name[f] : dir + (dir.back() == '/' ? "" : "/") + in.out_name[f]);
}

// The outputs of a work about to start: a temporary file in the output
// folder for each format, which the child writes. A format whose file
// cannot be made fails at once; answers whether any format is left.
bool begin_unit(Work& w, Input& in, unsigned flags) {
  Unit& u = w.unit;
  for (int f = 0; f < kFormatCount; ++f) {
    if (!(u.formats & (1u << f))) continue;
    u.out_path[f] = in_folder(in.out_dir, cp(in.out_name[f]));
    if (int e = dos::replace_begin_host(in.out_dir, in.out_name[f], &w.out[f], flags)) {
      error(u.name + ": " + kFormats[f].label + T(" nicht geschrieben: ") +
            T("Ausgabedatei lässt sich nicht anlegen, ") + dos_error_text(e));
      u.formats &= ~(1u << f);
      in.ok = false;
      continue;
    }
    u.out[f] = w.out[f].handle;
  }
  return u.formats != 0;
}

// The end of a child: its finished outputs are put in their places, the
// others removed.
void finish_unit(Work& w, Input& in, int code, const Options& o) {
  Unit& u = w.unit;
  unsigned failed = 0;
  if (code == kUnreadable) {
    failed = u.formats;
    if (!in.unreadable_told) {
      in.unreadable_told = true;
      dos::Handle h;
      int e = source_open_handle(in.source, &h);
      if (e == 0) dos::close(h);
      error(in.name + T(": nicht lesbar") + (e ? ", " + dos_error_text(e) : std::string()));
    }
  } else if (code > kPartial && code < kPartial + (1 << kChildFormats)) {
    failed = partial_failed(code, u.formats);
  } else if (code != 0) {
    failed = u.formats;
    for (int f = 0; f < kFormatCount; ++f)
      if (u.formats & (1u << f)) error(u.name + ": " + kFormats[f].label + T(" nicht geschrieben: ") + stop_text(code));
  }
  std::vector<dos::Replacement*> done;
  std::vector<int> format;
  for (int f = 0; f < kFormatCount; ++f) {
    if (!(u.formats & (1u << f))) continue;
    if (failed & (1u << f)) {
      dos::replace_abandon(w.out[f]);
      continue;
    }
    if (o.to_stdout) {
      if (!copy_to_stdout(w.out[f], u.name)) failed |= 1u << f;
      else if (o.verbose) error(u.name + ": " + kFormats[f].label + T(" auf die Standardausgabe geschrieben"));
      continue;
    }
    done.push_back(&w.out[f]);
    format.push_back(f);
  }
  std::vector<int> errors;
  dos::replace_commit(done, &errors);
  for (size_t k = 0; k < done.size(); ++k) {
    int f = format[k];
    if (errors[k] == 0) {
      if (o.verbose) error(u.name + ": " + shown_output(in, f) + " geschrieben");
      continue;
    }
    error(u.name + ": " + cp(in.out_name[f]) + T(" lässt sich nicht an ihren Platz bringen, ") +
          dos_error_text(errors[k]));
    failed |= 1u << f;
  }
  if (failed) in.ok = false;
}

// The folder of the temporary file that goes to standard output: the
// host's folder for temporary files where a drive holds it, else the
// working folder.
std::string stdout_folder() {
  std::string host = dos::get_env("TMPDIR");
  if (host.empty() || host[0] != '/') host = "/tmp";
  std::string dir;
  dos::HostEntry entry = dos::HostEntry::None;
  if (dos::host_to_dos_path(host, &dir, &entry) == 0 && entry == dos::HostEntry::Folder) return dir;
  if (dos::host_to_dos_path(".", &dir, &entry) == 0) return dir;
  return ".";
}

// The drawing's name without folder and extension, for the title of a page.
std::string title_of(const Input& in) {
  if (in.arg == "-") return "";
  std::string dir, base;
  split_host_path(in.arg, &dir, &base);
  size_t dot = base.rfind('.');
  return cp(dot != std::string::npos && dot > 0 ? base.substr(0, dot) : base);
}

// What a run works on.
struct Run {
  zev_graph::TabletCalibration cal;
  std::string standard_input;  // what "-" as a drawing gave
  std::string out_dir;         // DOS path of -o (or of standard output's temporary files); "" beside each drawing
  std::vector<Input> inputs;
  // The plan: a drawing and the formats of one child each. A child's work
  // is made when it starts and goes when it ended, so that the program
  // stays small however many drawings it has (each child starts as a copy
  // of it).
  struct Planned {
    size_t input = 0;
    unsigned formats = 0;
  };
  std::vector<Planned> plan;
  std::map<size_t, Work> active;  // by its place in the plan: begun, not yet ended
  int jobs = 1;                   // children at once
};

// The checks before any work: the calibration, standard input, the output
// folder, then each drawing and its outputs (a drawing that fails them is
// left out with its message). False when the run ends at once.
bool check_run(const Options& o, Run& r) {
  if (!read_table(o, &r.cal)) return false;
  for (const std::string& f : o.files) {
    if (f != "-") continue;
    std::string e = read_standard_input(&r.standard_input);
    if (!e.empty()) {
      error(e);
      return false;
    }
  }
  if (o.to_stdout) {
    r.out_dir = stdout_folder();
  } else if (!o.out_dir.empty()) {
    dos::HostEntry entry = dos::HostEntry::None;
    int e = dos::host_to_dos_path(o.out_dir, &r.out_dir, &entry);
    if (e != 0 || entry != dos::HostEntry::Folder) {
      error(T("Ausgabeordner ") + cp(o.out_dir) + T(" gibt es nicht") + (e ? ", " + dos_error_text(e) : std::string()));
      return false;
    }
  }
  r.inputs.resize(o.files.size());
  std::map<std::string, std::string> claimed, folders;
  for (size_t i = 0; i < o.files.size(); ++i) {
    r.inputs[i].arg = o.files[i];
    r.inputs[i].ok = check_input(o, r.out_dir, r.inputs[i], claimed, folders, &r.standard_input);
  }
  check_existing(o, r.inputs);
  return true;
}

// The plan: the formats of each good drawing shared out among as many
// children as -j allows for each.
void plan_work(const Options& o, Run& r) {
  size_t good = 0;
  for (const Input& in : r.inputs)
    if (in.ok) ++good;
  r.jobs = o.jobs > 0 ? o.jobs : sys::cpu_count();
  const int groups = good > 0 ? std::max(1, r.jobs / static_cast<int>(good)) : 1;
  for (size_t i = 0; i < r.inputs.size(); ++i) {
    if (!r.inputs[i].ok) continue;
    for (unsigned bits : share_out(o.formats, groups)) r.plan.push_back({i, bits});
  }
}

// The work of a child of the plan, as it starts.
Work& make_work(const Options& o, Run& r, size_t k) {
  const Run::Planned& p = r.plan[k];
  const Input& in = r.inputs[p.input];
  Work& w = r.active[k];
  w.input = p.input;
  w.unit.name = in.name;
  w.unit.input = in.source;
  if (in.arg == "-") w.unit.input.bytes = &r.standard_input;
  w.unit.title = title_of(in);
  w.unit.calibration = r.cal;
  w.unit.page = o.page;
  w.unit.quiet = o.quiet;
  w.unit.formats = p.formats;
  return w;
}

// The schedule: children started in the plan's order, at most -j at once,
// the outputs of each put in place as it ends. False when an interrupt
// stopped it.
bool schedule(const Options& o, Run& r) {
  // Without --force an output that appeared since the check is kept.
  const unsigned flags = o.force ? dos::kReplaceExisting : dos::kKeepExisting;
  sys::watch_interrupts();
  size_t next = 0;
  std::map<long, size_t> running;  // child -> its place in the plan
  auto end_work = [&](size_t k, int code) {
    Work& w = r.active.at(k);
    w.task = 0;
    finish_unit(w, r.inputs[w.input], code, o);
    r.active.erase(k);
  };
  while (next < r.plan.size() || !running.empty()) {
    while (running.size() < static_cast<size_t>(r.jobs) && next < r.plan.size() && !sys::interrupted()) {
      const size_t k = next++;
      Work& w = make_work(o, r, k);
      if (!begin_unit(w, r.inputs[w.input], flags)) {
        r.active.erase(k);
        continue;
      }
      w.task = sys::task_start(run_unit, &w.unit);
      if (w.task == 0) end_work(k, kNoChild);
      else running[w.task] = k;
    }
    long id = 0;
    int code = 0;
    if (!sys::task_wait(&id, &code)) break;
    auto it = running.find(id);
    if (it == running.end()) continue;
    const size_t k = it->second;
    running.erase(it);
    end_work(k, code);
  }
  if (sys::interrupted()) return false;
  // The waiting ended with work outstanding: none of it counts as done.
  for (auto& [id, k] : running) end_work(k, sys::kTaskLost);
  for (; next < r.plan.size(); ++next) {
    Input& in = r.inputs[r.plan[next].input];
    error(in.name + T(": nicht umgewandelt, ") + stop_text(sys::kTaskLost));
    in.ok = false;
  }
  return true;
}

// The clean-up after an interrupt: nothing half done stays; the children
// end, their files go.
int stop_run(Run& r) {
  sys::task_stop_all();
  for (auto& [k, w] : r.active)
    for (dos::Replacement& out : w.out) dos::replace_abandon(out);
  error("abgebrochen");
  return kInterrupted;
}

int run(const Options& o) {
  Run r;
  if (!check_run(o, r)) return 1;
  plan_work(o, r);
  if (!schedule(o, r)) return stop_run(r);
  for (const Input& in : r.inputs)
    if (!in.ok) return 1;
  return 0;
}

}  // namespace
}  // namespace zevconv

int main(int argc, char** argv) {
  using namespace zevconv;
  std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  std::string e = parse_args(args, &o);
  if (!e.empty()) {
    error(e);
    error(
        T("Aufruf: zevconv [-f FORMATE] [-t TABLE.INF] [-o ORDNER|-] [-j N] [--force] [-q|-v] "
          "[Seitenangaben] DATEI.ZEV...|- (zevconv -h zeigt die Hilfe)"));
    dos::halt(2);
  }
  if (o.help) {
    con::write(usage());
    dos::halt(0);
  }
  if (o.version) {
    con::write_line("zevconv (ZEVANORT) " ZEV_VERSION);
    dos::halt(0);
  }
  dos::halt(run(o));
}
