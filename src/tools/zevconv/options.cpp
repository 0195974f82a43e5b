#include "tools/zevconv/options.h"

#include "platform/dos/cp437.h"

namespace zevconv {

namespace {

std::string quoted(const std::string& utf8) { return "\"" + cp437::from_utf8(utf8) + "\""; }

// A comma list of format names; answers "" or the error.
std::string parse_formats(const std::string& list, unsigned* formats) {
  *formats = 0;
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t comma = list.find(',', pos);
    if (comma == std::string::npos) comma = list.size();
    std::string name = list.substr(pos, comma - pos);
    pos = comma + 1;
    int f = -1;
    for (int i = 0; i < kFormatCount; ++i)
      if (name == kFormats[i].option) f = i;
    if (f < 0) return T("unbekanntes Format ") + quoted(name) + T(" (möglich: hpgl, dxf, ps, tiff, pcx)");
    *formats |= 1u << f;
  }
  return "";
}

std::string parse_jobs(const std::string& text, int* jobs) {
  int n = 0;
  bool ok = !text.empty() && text.size() <= 4;
  for (char c : text) {
    if (c < '0' || c > '9') ok = false;
    else if (ok) n = n * 10 + (c - '0');  // at most four figures: no overflow
  }
  if (!ok || n < 1) return T("-j braucht eine Zahl von 1 bis 9999, nicht ") + quoted(text);
  *jobs = n;
  return "";
}

}  // namespace

std::string parse_args(const std::vector<std::string>& args, Options* o) {
  *o = Options{};
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_end || a.size() < 2 || a[0] != '-') {
      o->files.push_back(a);
      continue;
    }
    if (a == "--") {
      options_end = true;
    } else if (a == "-h" || a == "--help") {
      o->help = true;
    } else if (a == "--force") {
      o->force = true;
    } else if (a[1] == 'f' || a[1] == 't' || a[1] == 'o' || a[1] == 'j') {
      // The value follows in the same argument or in the next.
      std::string value;
      if (a.size() > 2) {
        value = a.substr(2);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return T("zu ") + a + T(" fehlt der Wert");
      }
      std::string e;
      switch (a[1]) {
        case 'f':
          e = parse_formats(value, &o->formats);
          break;
        case 't':
          o->table = value;
          break;
        case 'o':
          o->out_dir = value;
          break;
        case 'j':
          e = parse_jobs(value, &o->jobs);
          break;
      }
      if (!e.empty()) return e;
      if ((a[1] == 't' || a[1] == 'o') && value.empty()) return T("zu ") + a.substr(0, 2) + T(" fehlt der Wert");
    } else {
      return T("unbekannte Option ") + quoted(a);
    }
  }
  if (!o->help && o->files.empty()) return T("keine Zeichnung angegeben");
  return "";
}

// The folder part and the name of a host path.
void split_host_path(const std::string& path, std::string* dir, std::string* base) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  *dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
  *base = slash == std::string::npos ? p : p.substr(slash + 1);
}

// The output names of a drawing: its name with the save program's
// extension, in small letters when the drawing's extension is written so.
void output_names(const std::string& base, std::string* names) {
  size_t dot = base.rfind('.');
  std::string stem = base, ext;
  if (dot != std::string::npos && dot > 0) {
    stem = base.substr(0, dot);
    ext = base.substr(dot + 1);
  }
  bool lower = false, upper = false;
  for (char c : ext) {
    if (c >= 'a' && c <= 'z') lower = true;
    if (c >= 'A' && c <= 'Z') upper = true;
  }
  for (int f = 0; f < kFormatCount; ++f) {
    std::string e = kFormats[f].extension + 1;  // without its dot
    if (lower && !upper)
      for (char& c : e) c = static_cast<char>(c - 'A' + 'a');
    names[f] = stem + "." + e;
  }
}

std::string usage() {
  return T(
      "Aufruf: zevconv [-f hpgl,dxf,ps,tiff,pcx] [-t TABLE.INF] [-o ORDNER] [-j N] [--force] DATEI.ZEV...\n"
      "\n"
      "Wandelt gespeicherte ZEVANORT-Zeichnungen (.ZEV) in HPGL, DXF, PostScript, TIFF\n"
      "und PCX um, Byte für Byte wie die Umwandler der Programmreihe.\n"
      "\n"
      "  -f LISTE    die Formate, durch Kommas getrennt (ohne -f: alle fünf)\n"
      "  -t DATEI    die Kalibrierung (ohne -t: table.inf im Ordner von zevconv)\n"
      "  -o ORDNER   die Ausgaben in diesen Ordner (ohne -o: neben die Zeichnung)\n"
      "  -j N        N Zeichnungen zugleich (ohne -j: eine je Prozessorkern)\n"
      "  --force     vorhandene Ausgaben ersetzen\n"
      "  -h, --help  diese Hilfe\n"
      "\n"
      "Jede Ausgabe heißt wie die Zeichnung, mit der Endung des Speicherprogramms:\n"
      ".HGL, .DXF, .PS, .TIF, .PCX (klein geschrieben, wenn die Endung der Zeichnung\n"
      "klein geschrieben ist). Eine Ausgabe erscheint ganz oder gar nicht.\n"
      "\n"
      "Ende mit 0, wenn jede Ausgabe geschrieben wurde, 1, wenn eine Zeichnung\n"
      "fehlschlug, 2 bei einem falschen Aufruf, 130 nach Strg-C.\n");
}

}  // namespace zevconv
