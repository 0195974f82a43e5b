/*
 * Turns the argument list into an Options value and supplies the texts and names that go with it.
 * parse_args walks the arguments once and hands each to a helper by its form: long with a value,
 * flag, or short with a value. The helpers write straight into the Options and answer "" or a
 * message, and the first message ends the walk. Rules that tie several options together wait for
 * check_combination after the last argument, so the order in which options are typed does not
 * matter to them. split_host_path and output_names work on plain strings and need no parsed
 * Options.
 */
#include "tools/zevconv/options.h"

#include "platform/dos/cp437.h"
#include "platform/dos/textsplit.h"

namespace zevconv {

namespace {

// Arguments arrive in UTF-8 but messages are CP437, so typed text is converted before it is joined
// to one.
std::string quoted(const std::string& utf8) { return "\"" + cp437::from_utf8(utf8) + "\""; }

// A comma list of format names; answers "" or the error.
std::string parse_formats(const std::string& list, unsigned* formats) {
  *formats = 0;
  // The set was cleared above, so -f replaces the default formats, and a second -f replaces the
  // first. "svg,pdf" sets bits 5 and 6, which makes 96; a name given twice sets its bit again
  // without harm.
  for (std::string_view part : text::split(list, ",")) {
    const std::string name(part);
    int f = -1;
    // The comparison is exact, so capitals are not accepted here.
    for (int i = 0; i < kFormatCount; ++i)
      if (name == kFormats[i].option) f = i;
    if (f < 0) {
      std::string known;
      for (int i = 0; i < kFormatCount; ++i) known += std::string(i > 0 ? ", " : "") + kFormats[i].option;
      return T("unbekanntes Format ") + quoted(name) + T(" (möglich: ") + known + ")";
    }
    *formats |= 1u << f;
  }
  return "";
}

std::string parse_jobs(const std::string& text, int* jobs) {
  int n = 0;
  // Four figures at most keep the number within 9999, and the test for n < 1 refuses "0", which
  // small_number accepts. *jobs is written only on success, so its 0 for one job per core cannot
  // be asked for with -j 0.
  if (!small_number(text, 4, &n) || n < 1) return T("-j braucht eine Zahl von 1 bis 9999, nicht ") + quoted(text);
  *jobs = n;
  return "";
}

// Options that only some formats take, and the outputs they ask for: ""
// or the usage error.
std::string check_combination(const Options& o, bool line_width, bool dpi) {
  if (o.quiet && o.verbose) return T("-q und -v schließen einander aus");
  int stdin_inputs = 0;
  for (const std::string& f : o.files)
    if (f == "-") ++stdin_inputs;
  if (stdin_inputs > 1) return T("die Standardeingabe (-) lässt sich nur einmal lesen");
  // One of the two is enough: with -f pdf,png a --paper is accepted, though page_layout applies it
  // to the PDF alone.
  const bool pdf_eps = o.formats & (1u << kPdf | 1u << kEps);
  if (!o.page.paper.empty() && !pdf_eps) return T("--paper gilt nur für pdf und eps (-f)");
  if (o.page.fit && o.page.paper.empty()) return T("--fit braucht --paper");
  if (dpi && !(o.formats & (1u << kPng))) return T("--dpi gilt nur für png (-f)");
  // Without -f only the suite's formats are set, so either option then needs an -f that names a
  // page format.
  if ((line_width || o.page.fit_drawing) && !(o.formats & kPageFormats))
    return std::string(line_width ? "--line-width" : "--fit-drawing") + T(" gilt nur für svg, pdf, eps und png (-f)");
  // One stream can carry one output, so exactly one format bit and one input are required. The
  // default set has five bits, which makes -o - without -f an error.
  if (o.to_stdout) {
    int n = 0;
    for (int f = 0; f < kFormatCount; ++f)
      if (o.formats & (1u << f)) ++n;
    if (n != 1 || o.files.size() != 1) return T("-o - braucht genau ein Format (-f) und eine Zeichnung");
  }
  return "";
}

// The options without a value: what each of them sets.
bool* flag_of(const std::string& a, Options* o) {
  // Answers a pointer into *o for the caller to set, or null so that the caller tries the other
  // forms. The whole argument must match, so "--force=1" and "-qv" are not flags.
  if (a == "-h" || a == "--help") return &o->help;
  if (a == "--version") return &o->version;
  if (a == "--force") return &o->force;
  if (a == "-q") return &o->quiet;
  if (a == "-v") return &o->verbose;
  if (a == "--fit-drawing") return &o->page.fit_drawing;
  if (a == "--fit") return &o->page.fit;
  return nullptr;
}

// A long option with a value: "--dpi 600" or "--dpi=600". *i moves on past
// a value in the next argument.
std::string long_with_value(const std::vector<std::string>& args, size_t* i, const std::string& name, Options* o) {
  const std::string& a = args[*i];
  std::string value;
  // The argument is longer than the name only when an equals sign follows it. For "--dpi=600" the
  // name has 5 characters and the value starts at index 6. "--dpi=" gives an empty value, which
  // the value's own parser refuses.
  if (name.size() < a.size()) value = a.substr(name.size() + 1);
  else if (*i + 1 < args.size()) value = args[++*i];
  else return T("zu ") + name + T(" fehlt der Wert");
  // The caller passes only three names, so the last branch is --line-width.
  return name == "--paper" ? parse_paper(value, &o->page)
         : name == "--dpi" ? parse_dpi(value, &o->page)
                           : parse_line_width(value, &o->page);
}

// -f, -t, -o and -j: the value follows in the same argument or in the next.
std::string short_with_value(const std::vector<std::string>& args, size_t* i, Options* o) {
  // The reference stays on the option itself when *i moves on to the value, so the switch and the
  // messages below still see the letter.
  const std::string& a = args[*i];
  std::string value;
  // "-fsvg" carries its value from index 2; a bare "-f" takes the next argument, even one that
  // starts with a dash.
  if (a.size() > 2) value = a.substr(2);
  else if (*i + 1 < args.size()) value = args[++*i];
  else return T("zu ") + a + T(" fehlt der Wert");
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
  // An empty next argument gets this far. In Options an empty table or out_dir means the default
  // place, so accepting it would silently drop what the user tried to set.
  if ((a[1] == 't' || a[1] == 'o') && value.empty()) return T("zu ") + a.substr(0, 2) + T(" fehlt der Wert");
  if (a[1] == 'o') {
    // Set anew at each -o, so the last one counts: "-o - -o out" writes to the folder, and "-o out
    // -o -" clears the folder again.
    o->to_stdout = value == "-";
    if (o->to_stdout) o->out_dir.clear();
  }
  return "";
}

}  // namespace

std::string parse_args(const std::vector<std::string>& args, Options* o) {
  *o = Options{};
  // line_width and dpi record that the option was typed. The values cannot show it, since "--dpi
  // 300" leaves the same number as the default.
  bool options_end = false, line_width = false, dpi = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" is shorter than two characters and so becomes an input, as does an empty
    // argument. The size test also makes a[1] valid further down.
    if (options_end || a.size() < 2 || a[0] != '-') {
      o->files.push_back(a);
      continue;
    }
    const std::string name = a.substr(0, a.find('='));
    std::string e;
    if (name == "--line-width" || name == "--dpi" || name == "--paper") {
      e = long_with_value(args, &i, name, o);
      if (name == "--dpi") dpi = true;
      if (name == "--line-width") line_width = true;
    } else if (a == "--") {
      options_end = true;
    } else if (bool* flag = flag_of(a, o)) {
      *flag = true;
    } else if (a[1] == 'f' || a[1] == 't' || a[1] == 'o' || a[1] == 'j') {
      // A long option has a dash at a[1], so an unknown one cannot land here and reaches the error
      // below.
      e = short_with_value(args, &i, o);
    } else {
      e = T("unbekannte Option ") + quoted(a);
    }
    if (!e.empty()) return e;
  }
  // Help and version need no drawing, so they leave before the checks. A faulty argument has
  // already returned its error by then, even beside --help.
  if (o->help || o->version) return "";
  if (o->files.empty()) return T("keine Zeichnung angegeben");
  return check_combination(*o, line_width, dpi);
}

// The folder part and the name of a host path.
void split_host_path(const std::string& path, std::string* dir, std::string* base) {
  // Trailing slashes go first, or the name would come out empty: "a/b/" gives "a" and "b". A lone
  // "/" is kept and gives the folder "/" with an empty name.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  *dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
  *base = slash == std::string::npos ? p : p.substr(slash + 1);
}

// The output names of a drawing: its name with the save program's
// extension, in small letters when the drawing's extension is written so.
void output_names(const std::string& base, std::string* names) {
  // Only the last dot counts: "a.b.zev" has the stem "a.b". A name that merely begins with a dot,
  // such as ".zev", is all stem and has no extension.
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
  // Small letters need an extension with at least one small letter and no capital: "x.zev" gives
  // "x.svg", while "x.Zev" and a bare "x" give "x.SVG". The shift to small letters is right only
  // for A to Z, so the table's extensions must consist of capitals.
  for (int f = 0; f < kFormatCount; ++f) {
    std::string e = kFormats[f].extension + 1;  // without its dot
    if (lower && !upper)
      for (char& c : e) c = static_cast<char>(c - 'A' + 'a');
    names[f] = stem + "." + e;
  }
}

// The defaults named in this text (0.25, 300, the 2 mm margin) are also set in PageOptions and
// kFitMargin, and the limits live in the parsers; change them together.
std::string usage() {
  return T(
      "Aufruf: zevconv [-f FORMATE] [-t TABLE.INF] [-o ORDNER|-] [-j N] [--force]\n"
      "                [-q|-v] [--line-width MM] [--dpi N] [--fit-drawing]\n"
      "                [--paper PAPIER [--fit]] DATEI.ZEV...|-\n"
      "\n"
      "Wandelt gespeicherte ZEVANORT-Zeichnungen (.ZEV) um: in HPGL, DXF, PostScript,\n"
      "TIFF und PCX Byte für Byte wie die Umwandler der Programmreihe, in SVG, PDF,\n"
      "EPS und PNG in wahrer Größe (ein Millimeter der Zeichnung ist ein Millimeter\n"
      "auf der Seite).\n"
      "\n"
      "  -f LISTE    die Formate, durch Kommas getrennt: hpgl, dxf, ps, tiff, pcx,\n"
      "              svg, pdf, eps, png (ohne -f: die fünf der Programmreihe)\n"
      "  -t DATEI    die Kalibrierung (ohne -t: table.inf Ihres Programmverzeichnisses\n"
      "              von ZEVANORT, sonst table.inf im Ordner von zevconv)\n"
      "  -o ORDNER   die Ausgaben in diesen Ordner (ohne -o: neben die Zeichnung);\n"
      "              -o - schreibt die eine Ausgabe (ein Format, eine Zeichnung)\n"
      "              auf die Standardausgabe\n"
      "  -j N        N Zeichnungen zugleich (ohne -j: eine je Prozessorkern)\n"
      "  --force     vorhandene Ausgaben ersetzen\n"
      "  -q          keine Hinweise zu den Ausgaben (Fehler erscheinen immer)\n"
      "  -v          jede geschriebene Ausgabe nennen\n"
      "  -h, --help  diese Hilfe\n"
      "  --version   die Version von zevconv\n"
      "\n"
      "Für SVG, PDF, EPS und PNG:\n"
      "  --line-width MM  Strichbreite in Millimetern (ohne: 0.25)\n"
      "  --dpi N          Auflösung des PNG in Punkten je Zoll (ohne: 300)\n"
      "  --fit-drawing    die Seite um die Figuren mit 2 mm Rand, nicht um die\n"
      "                   Digitizer-Fläche von table.inf\n"
      "  --paper PAPIER   PDF und EPS auf einer Seite a4, a3, letter oder BREITExHÖHE\n"
      "                   (Millimeter), die Zeichnung in wahrer Größe in der Mitte,\n"
      "                   quer, wenn sie so besser passt\n"
      "  --fit            eine Zeichnung, die nicht auf das Papier passt, verkleinern\n"
      "                   (ohne --fit wird sie für PDF und EPS abgelehnt)\n"
      "\n"
      "Jede Ausgabe heißt wie die Zeichnung, mit der Endung des Formats: .HGL, .DXF,\n"
      ".PS, .TIF, .PCX, .SVG, .PDF, .EPS, .PNG (klein geschrieben, wenn die Endung\n"
      "der Zeichnung klein geschrieben ist). Eine Ausgabe erscheint ganz oder gar\n"
      "nicht. Die Zeichnung - liest zevconv von der Standardeingabe; ihre Ausgaben\n"
      "heißen stdin.svg und so weiter. Eine Datei, die keine Zeichnung ist\n"
      "(Binärdaten, keine Figur), wird abgelehnt; eine leere Datei ist eine leere\n"
      "Zeichnung.\n"
      "\n"
      "Ende mit 0, wenn jede Ausgabe geschrieben wurde, 1, wenn eine Zeichnung\n"
      "fehlschlug, 2 bei einem falschen Aufruf, 130 nach einem Abbruch (Strg-C,\n"
      "SIGTERM oder SIGHUP).\n");
}

}  // namespace zevconv
