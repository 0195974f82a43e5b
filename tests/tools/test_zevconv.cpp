// zevconv as a program: real runs on drawings in temporary folders. Every
// output is compared byte for byte with the file the suite's converter for
// that format writes for the same drawing and table.inf, run beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/progtest.h"

namespace {

using zevtest::TempDir;

const char* const kConverters[] = {"brelvo", "tamor", "kelin", "sordan", "pivel"};
const char* const kWorkFiles[] = {"HPGL.TMP", "DXF.TMP", "PS1.TMP", "TIFF.TMP", "pcx.tmp"};
const char* const kExts[] = {"hgl", "dxf", "ps", "tif", "pcx"};

const std::string kMouse = "640\r\n448\r\n240\r\n160\r\n1\r\n";
const std::string kA4 = "21000\r\n29700\r\n210\r\n297\r\n0\r\n";

std::string zevconv() { return zevtest::progdir() + "/zevconv"; }

using zevtest::crlf;

// A drawing of n records over a tablet of w x h mm, as traced: lines (half of
// them going on from the last), rectangles, circles, arcs, some running off
// the page; fixed seed.
std::string random_drawing(int n, double w, double h, unsigned seed) {
  std::mt19937 rnd(seed);
  auto u = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rnd); };
  char b[64];
  auto v = [&](double x) {
    std::snprintf(b, sizeof b, "%.2f\r\n", x);
    return std::string(b);
  };
  std::string s;
  double lx = 0, ly = 0;
  for (int i = 0; i < n; ++i) {
    double k = u(0, 1);
    if (k < 0.6) {
      double x1 = k < 0.3 ? lx : u(-5, w + 5), y1 = k < 0.3 ? ly : u(-5, h + 5);
      lx = x1 + u(-30, 30);
      ly = y1 + u(-30, 30);
      s += "L\r\n" + v(x1) + v(y1) + v(lx) + v(ly);
    } else if (k < 0.75) {
      s += "R\r\n" + v(u(0, w)) + v(u(0, h)) + v(u(0, w)) + v(u(0, h));
    } else if (k < 0.9) {
      s += "K\r\n" + v(u(0, w)) + v(u(0, h)) + v(u(0.5, 20)) + "0\r\n0\r\n";
    } else {
      int a1 = static_cast<int>(u(0, 360)), a2 = static_cast<int>(u(0, 400));
      s += "B\r\n" + v(u(0, w)) + v(u(0, h)) + std::to_string(a1) + "\r\n" + std::to_string(a2) + "\r\n" + v(u(1, 30)) +
           v(u(0, w)) + v(u(0, h)) + "0\r\n0\r\n";
    }
  }
  return s;
}

struct Drawing {
  const char* name;
  std::string text;
};

// Drawings that tell the readers apart: the HPGL converter keeps 20
// characters of a line, the others 255; line ends, Ctrl-Z, stray letters.
std::vector<Drawing> drawings() {
  return {
      {"empty", ""},
      {"figures of every kind",
       crlf({"L",  "0", "0",   "8",  "0",  "L",  "8",  "0",  "8",   "8",  "R",  "40", "40", "80",
             "60", "K", "120", "80", "40", "0",  "0",  "B",  "120", "80", "90", "0",  "40", "120",
             "40", "0", "0",   "B",  "60", "60", "30", "30", "5",   "0",  "0",  "0",  "0"})},
      {"long lines, lone LF, stray letters, Ctrl-Z",
       crlf({"L", "                    12.5", "10.000000000000000000001", "1234567890123456789012345",
             "0.0000000000000000000012345", "l", "1", "2", "3", "4", "L ", "1", "2", "3", "4"}) +
           "L\n5\n6\n70\n80\nR\r\n1\r\n2\r\n3\r\n4\r\n\x1aL\r\n9\r\n9\r\n9\r\n9\r\n"},
      {"record cut short", "L\r\n10\r\n20\r\n30"},
      {"2000 records", random_drawing(2000, 240, 160, 7)},
  };
}

// The five work files the converters write for a drawing, in a folder laid
// out as the launcher leaves it.
std::vector<std::string> converter_outputs(const std::string& drawing, const std::string& table,
                                           const std::map<std::string, std::string>& env, bool refused = false) {
  TempDir dir;
  dir.write("start.inf", "1\r\n");
  dir.write("table.inf", table);
  dir.write("zev.tmp", drawing);
  std::vector<std::string> out;
  for (int i = 0; i < 5; ++i) {
    dir.copy_from_progdir(kConverters[i]);
    auto r = zevtest::run({dir.file(kConverters[i])}, dir.path(), "", env);
    EXPECT_EQ(r.exit_code, refused && i > 0 ? 3 : 0) << kConverters[i] << r.out;
    out.push_back(dir.exists(kWorkFiles[i]) ? dir.read(kWorkFiles[i]) : "(none)");
  }
  return out;
}

// Files of a folder other than the given ones.
std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> s;
  for (const auto& e : std::filesystem::directory_iterator(dir)) s.insert(e.path().filename().string());
  return s;
}

bool has_temp(const std::string& dir) { return !zevtest::temp_files(dir).empty(); }

class Zevconv : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zevtest::file_exists(zevconv())) << "zevconv is missing from the build";
    for (const char* c : kConverters)
      ASSERT_TRUE(zevtest::file_exists(zevtest::progdir() + "/" + c)) << c << " is missing from the build";
    dir.write("table.inf", kMouse);
  }
  zevtest::RunResult conv(std::vector<std::string> args, const std::map<std::string, std::string>& env = {}) {
    args.insert(args.begin(), zevconv());
    return zevtest::run(args, dir.path(), "", env);
  }
  TempDir dir;
};

// Each drawing, on two tablets, with the page in one band and in several,
// in one child (-j 1) and with the formats shared out among children: the
// converters' bytes every time.
TEST_F(Zevconv, OutputsAreTheConvertersBytes) {
  struct Tablet {
    const char* name;
    std::string table;
  } tablets[] = {{"mouse 240 x 160", kMouse}, {"A4 210 x 297", kA4}};
  for (const auto& d : drawings()) {
    for (const auto& t : tablets) {
      for (const char* memory : {"", "266", "4000"}) {  // one band; bands of 7 and of about 100 lines
        std::map<std::string, std::string> env;
        if (*memory) env["ZEVANORT_PAGE_MEMORY"] = memory;
        const std::vector<std::string> want = converter_outputs(d.text, t.table, env);
        for (const char* jobs : {"1", "8"}) {
          SCOPED_TRACE(std::string(d.name) + ", " + t.name + ", page memory " + memory + ", -j " + jobs);
          TempDir work;
          work.write("table.inf", t.table);
          work.write("plan.zev", d.text);
          auto r = zevtest::run({zevconv(), "-j", jobs, "-t", "table.inf", "plan.zev"}, work.path(), "", env);
          ASSERT_EQ(r.exit_code, 0) << r.err;
          EXPECT_EQ(r.out + r.err, "");
          for (int i = 0; i < 5; ++i) {
            std::string got =
                work.exists(std::string("plan.") + kExts[i]) ? work.read(std::string("plan.") + kExts[i]) : "(none)";
            EXPECT_TRUE(got == want[i]) << kExts[i] << ": " << got.size() << " bytes, the converter wrote "
                                        << want[i].size();
          }
          EXPECT_EQ(files_in(work.path()).size(), 7u) << "only the drawing, table.inf and the five outputs";
        }
      }
    }
  }
}

// A drawing the converters refuse (an arc of negative angle) gets no DXF,
// PostScript, TIFF or PCX, while brelvo's HPGL is written as brelvo writes
// it; the next drawing is converted all the same.
TEST_F(Zevconv, RefusedDrawingGoesOnWithTheNext) {
  const std::string bad =
      random_drawing(300, 240, 160, 3) + crlf({"B", "50", "50", "-10", "90", "20", "0", "0", "0", "0"});
  dir.write("bad.zev", bad);
  dir.write("good.zev", random_drawing(300, 240, 160, 4));
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    for (const char* e : kExts) {
      std::remove(dir.file(std::string("bad.") + e).c_str());
      std::remove(dir.file(std::string("good.") + e).c_str());
    }
    auto r = conv({"-j", jobs, "-t", "table.inf", "bad.zev", "good.zev"});
    EXPECT_EQ(r.exit_code, 1);
    for (const char* f : {"DXF", "PostScript", "TIFF", "PCX"})
      EXPECT_NE(r.err.find(std::string("bad.zev: ") + f +
                           " nicht geschrieben: Gerätefehler -11: Nicht näher "
                           "klassifizierbarer Fehler (ein Bogen mit negativem Winkel)"),
                std::string::npos)
          << f << "\n"
          << r.err;
    EXPECT_EQ(r.err.find("good.zev"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("bad.hgl"), converter_outputs(bad, kMouse, {}, true)[0]);
    for (const char* e : {"dxf", "ps", "tif", "pcx"}) EXPECT_FALSE(dir.exists(std::string("bad.") + e)) << e;
    for (const char* e : kExts) EXPECT_TRUE(dir.exists(std::string("good.") + e)) << e;
    EXPECT_FALSE(has_temp(dir.path()));
  }
}

// Inputs that cannot be converted are named with the reason; the others
// are converted.
TEST_F(Zevconv, InputsThatCannotBeRead) {
  dir.write("ok.zev", crlf({"L", "1", "1", "2", "2"}));
  ASSERT_EQ(mkdir(dir.file("folder.zev").c_str(), 0755), 0);
  dir.write("locked.zev", "L\r\n");
  chmod(dir.file("locked.zev").c_str(), 0);
  bool root = geteuid() == 0;  // root reads it anyway
  auto r = conv({"-t", "table.inf", "missing.zev", "folder.zev", "locked.zev", "ok.zev", "/no/such/dir/x.zev"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("missing.zev: nicht gefunden, DOS-Fehler 2: Datei nicht gefunden"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("folder.zev: ist ein Ordner, keine Zeichnung"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/no/such/dir/x.zev: nicht gefunden, DOS-Fehler 3: Pfad nicht gefunden"), std::string::npos)
      << r.err;
  if (!root) {
    EXPECT_NE(r.err.find("locked.zev: nicht lesbar, DOS-Fehler 5"), std::string::npos) << r.err;
  }
  for (const char* e : kExts) EXPECT_TRUE(dir.exists(std::string("ok.") + e)) << e;
  EXPECT_FALSE(dir.exists("missing.dxf"));

  // Working in a folder on no drive: a relative path still means the file
  // there (not one of that name on the drive), which DOS cannot reach.
  TempDir drive;
  drive.write("ok.zev", dir.read("ok.zev"));
  drive.write("table.inf", kMouse);
  r = conv({"-t", drive.file("table.inf"), "ok.zev", drive.file("ok.zev")}, {{"ZEVANORT_DRIVES", "D=" + drive.path()}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "zevconv: ok.zev: liegt auf keinem Laufwerk (ZEVANORT_DRIVES)\n");
  for (const char* e : kExts) EXPECT_TRUE(drive.exists(std::string("ok.") + e)) << e;
}

// An output that exists stops its drawing (none of its outputs is written)
// unless --force is given; a drawing whose output another one writes, or
// that would be its own output, is refused too.
TEST_F(Zevconv, ExistingOutputsAndClashes) {
  dir.write("a.zev", crlf({"L", "1", "1", "2", "2"}));
  dir.write("b.zev", crlf({"L", "3", "3", "4", "4"}));
  dir.write("a.ps", "keep me");
  auto r = conv({"-t", "table.inf", "a.zev", "b.zev"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("a.zev: a.ps gibt es schon; nichts geschrieben (--force ersetzt vorhandene Ausgaben)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.read("a.ps"), "keep me");
  EXPECT_FALSE(dir.exists("a.dxf"));
  EXPECT_TRUE(dir.exists("b.dxf"));

  r = conv({"--force", "-t", "table.inf", "a.zev"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("a.ps").substr(0, 14), "%!PS-Adobe-1.0");

  // Two drawings of one name into one folder; an HPGL drawing named .hgl.
  TempDir other, out;
  other.write("a.zev", crlf({"L", "5", "5", "6", "6"}));
  dir.write("c.hgl", crlf({"L", "5", "5", "6", "6"}));
  r = conv({"-t", "table.inf", "-o", out.path(), "a.zev", other.file("a.zev")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find(other.file("a.zev") + ": a.hgl ist schon die Ausgabe von a.zev; nichts geschrieben"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(out.read("a.hgl"), converter_outputs(dir.read("a.zev"), kMouse, {})[0]);
  for (std::vector<std::string> args : {std::vector<std::string>{"c.hgl"}, {"--force", "-o", ".", "c.hgl"}}) {
    args.insert(args.begin(), {"-f", "hpgl", "-t", "table.inf"});
    r = conv(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("c.hgl: c.hgl wäre die Zeichnung selbst; nichts geschrieben"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("c.hgl"), crlf({"L", "5", "5", "6", "6"}));
  }
}

// Output names: the drawing's name with the save program's extension, in
// small letters as the drawing's extension is written; long host names and
// blanks reach their host files; -o puts the outputs elsewhere.
TEST_F(Zevconv, OutputNames) {
  struct Case {
    const char* input;
    std::vector<std::string> outputs;
  } cases[] = {
      {"plan.zev", {"plan.hgl", "plan.dxf", "plan.ps", "plan.tif", "plan.pcx"}},
      {"PLAN2.ZEV", {"PLAN2.HGL", "PLAN2.DXF", "PLAN2.PS", "PLAN2.TIF", "PLAN2.PCX"}},
      {"Mixed.Zev", {"Mixed.HGL", "Mixed.DXF", "Mixed.PS", "Mixed.TIF", "Mixed.PCX"}},
      {"noext", {"noext.HGL", "noext.DXF", "noext.PS", "noext.TIF", "noext.PCX"}},
      {"drawing-house.zev",
       {"drawing-house.hgl", "drawing-house.dxf", "drawing-house.ps", "drawing-house.tif", "drawing-house.pcx"}},
      {"mein Plan.v2.zev",
       {"mein Plan.v2.hgl", "mein Plan.v2.dxf", "mein Plan.v2.ps", "mein Plan.v2.tif", "mein Plan.v2.pcx"}},
  };
  const std::string drawing = crlf({"K", "100", "80", "20", "0", "0"});
  dir.write("drawing-.dxf", "an unrelated file that DOS would cut the long name to");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    TempDir out;
    dir.write(c.input, drawing);
    auto r = conv({"-t", "table.inf", "-o", out.path(), c.input});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::set<std::string> want(c.outputs.begin(), c.outputs.end());
    EXPECT_EQ(files_in(out.path()), want);
  }
  EXPECT_EQ(dir.read("drawing-.dxf"), "an unrelated file that DOS would cut the long name to");
  auto r = conv({"-f", "dxf", "-t", "table.inf", "drawing-house.zev"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(dir.exists("drawing-house.dxf"));
  EXPECT_EQ(dir.read("drawing-.dxf"), "an unrelated file that DOS would cut the long name to");
}

// The calibration: table.inf of the program folder by default; a bad or
// missing one, or one whose page the chosen formats cannot draw, stops
// before any output.
TEST_F(Zevconv, Calibration) {
  dir.write("plan.zev", crlf({"L", "1", "1", "2", "2"}));
  struct Case {
    const char* name;
    std::string table;  // empty: no file
    std::string formats;
    std::string message;
  } cases[] = {
      {"missing", "", "hpgl", "Kalibrierung t.inf nicht lesbar, DOS-Fehler 2: Datei nicht gefunden"},
      {"bad number", "640\r\n448\r\n200\r\n15,0\r\n0\r\n", "hpgl",
       "Kalibrierung t.inf: Zeile 4 (\"15,0\") ist keine Zahl"},
      {"width 0", "640\r\n448\r\n0\r\n150\r\n0\r\n", "dxf",
       "Kalibrierung t.inf: Breite und Höhe der Digitizer-Fläche müssen größer als 0 sein (für DXF und "
       "PostScript)"},
      {"raster page too high", "640\r\n448\r\n2\r\n810\r\n0\r\n", "ps,pcx",
       "Kalibrierung t.inf: Seitengröße 300 x 121500 nicht möglich (erlaubt 1 bis 32767 je Richtung) (für TIFF "
       "und PCX)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(dir.file("t.inf").c_str());
    if (!c.table.empty()) dir.write("t.inf", c.table);
    auto r = conv({"-f", c.formats, "-t", "t.inf", "plan.zev"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "zevconv: " + c.message + "\n");
    EXPECT_EQ(files_in(dir.path()).size(), c.table.empty() ? 2u : 3u);
  }
  // The vector formats draw the page the raster formats cannot.
  dir.write("t.inf", "640\r\n448\r\n2\r\n810\r\n0\r\n");
  EXPECT_EQ(conv({"-f", "dxf", "-t", "t.inf", "plan.zev"}).exit_code, 0);
  EXPECT_TRUE(dir.exists("plan.dxf"));

  // Without -t: table.inf beside the program; no files of the launcher's
  // chain are made there.
  TempDir prog;
  prog.copy_from_progdir("zevconv");
  prog.write("table.inf", kA4);
  auto r = zevtest::run({prog.file("zevconv"), "-f", "tiff", "plan.zev"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("plan.tif"), converter_outputs(dir.read("plan.zev"), kA4, {})[3]);
  EXPECT_EQ(files_in(prog.path()), (std::set<std::string>{"table.inf", "zevconv"}));
  std::remove(prog.file("table.inf").c_str());
  r = zevtest::run({prog.file("zevconv"), "-f", "tiff", "--force", "plan.zev"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("nicht lesbar, DOS-Fehler 2: Datei nicht gefunden"), std::string::npos) << r.err;
}

TEST_F(Zevconv, UsageErrorsAndHelp) {
  dir.write("plan.zev", "");
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{}, "zevconv: keine Zeichnung angegeben"},
      {{"-x", "plan.zev"}, "zevconv: unbekannte Option \"-x\""},
      {{"-f", "dxf,jpg", "plan.zev"},
       "zevconv: unbekanntes Format \"jpg\" (möglich: hpgl, dxf, ps, tiff, pcx, svg, pdf, eps, png)"},
      {{"-j", "0", "plan.zev"}, "zevconv: -j braucht eine Zahl von 1 bis 9999, nicht \"0\""},
      {{"-j4999999999999999999999", "plan.zev"},
       "zevconv: -j braucht eine Zahl von 1 bis 9999, nicht \"4999999999999999999999\""},
      {{"plan.zev", "-t"}, "zevconv: zu -t fehlt der Wert"},
      {{"-q", "-v", "plan.zev"}, "zevconv: -q und -v schließen einander aus"},
      {{"-", "plan.zev", "-"}, "zevconv: die Standardeingabe (-) lässt sich nur einmal lesen"},
      {{"-o", "-", "plan.zev"}, "zevconv: -o - braucht genau ein Format (-f) und eine Zeichnung"},
      {{"-f", "svg", "-o", "-", "plan.zev", "plan.zev"},
       "zevconv: -o - braucht genau ein Format (-f) und eine Zeichnung"},
      {{"-f", "svg,png", "--paper", "a4", "plan.zev"}, "zevconv: --paper gilt nur für pdf und eps (-f)"},
      {{"-f", "pdf", "--fit", "plan.zev"}, "zevconv: --fit braucht --paper"},
      {{"-f", "svg", "--dpi=600", "plan.zev"}, "zevconv: --dpi gilt nur für png (-f)"},
      {{"--line-width", "0.5", "plan.zev"}, "zevconv: --line-width gilt nur für svg, pdf, eps und png (-f)"},
      {{"-f", "pdf", "--paper", "a5", "plan.zev"},
       "zevconv: --paper braucht a4, a3, letter oder BREITExHÖHE in Millimetern (bis 5080), nicht \"a5\""},
      {{"-f", "pdf", "--paper=0x100", "plan.zev"},
       "zevconv: --paper braucht a4, a3, letter oder BREITExHÖHE in Millimetern (bis 5080), nicht \"0x100\""},
      {{"-f", "png", "--dpi", "0", "plan.zev"}, "zevconv: --dpi braucht eine Zahl von 1 bis 9600, nicht \"0\""},
      {{"-f", "svg", "--line-width", "0,3", "plan.zev"},
       "zevconv: --line-width braucht eine Strichbreite in Millimetern, größer als 0 und bis 100, nicht \"0,3\""},
      {{"-f", "svg", "plan.zev", "--line-width"}, "zevconv: zu --line-width fehlt der Wert"},
  };
  for (const auto& c : cases) {
    auto r = conv(c.args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    EXPECT_NE(r.err.find("Aufruf: zevconv"), std::string::npos);
    EXPECT_EQ(files_in(dir.path()).size(), 2u);
  }
  for (const char* h : {"-h", "--help"}) {
    auto r = conv({h});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind("Aufruf: zevconv [-f FORMATE] [-t TABLE.INF] [-o ORDNER|-] [-j N] [--force]\n", 0), 0u)
        << r.out;
  }
}

// Writes that fail: a file size limit stops the large outputs in the
// middle (as a full disk would), a drive with little room refuses the TIFF
// page. Each output is then either whole, with the converter's bytes, or
// not there, and no temporary file stays.
TEST_F(Zevconv, FailedWritesLeaveNoPartFiles) {
  const std::string drawing = random_drawing(1500, 240, 160, 5);
  dir.write("plan.zev", drawing);
  const std::vector<std::string> want = converter_outputs(drawing, kMouse, {});
  ASSERT_GT(want[1].size(), 100000u);
  ASSERT_GT(want[2].size(), 100000u);
  ASSERT_LT(want[0].size(), 90000u);
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    for (const char* e : kExts) std::remove(dir.file(std::string("plan.") + e).c_str());
    auto r = zevtest::run(
        {"/bin/sh", "-c",
         "trap '' XFSZ; exec prlimit --fsize=90000 " + zevconv() + " -j " + jobs + " -t table.inf plan.zev"},
        dir.path());
    EXPECT_EQ(r.exit_code, 1) << r.err;
    for (const char* f : {"DXF", "PostScript"})
      EXPECT_NE(r.err.find(std::string("plan.zev: ") + f + " nicht geschrieben: Schreibfehler, DOS-Fehler 29"),
                std::string::npos)
          << r.err;
    EXPECT_FALSE(dir.exists("plan.dxf"));
    EXPECT_FALSE(dir.exists("plan.ps"));
    EXPECT_EQ(dir.read("plan.hgl"), want[0]);
    EXPECT_EQ(dir.read("plan.tif"), want[3]);
    EXPECT_FALSE(has_temp(dir.path()));
  }

  // An emulated disk with 20000 bytes free fills up in the middle of the
  // large outputs, and has no room for the 300 x 200 TIFF page at all.
  ASSERT_LT(want[4].size(), 20000u);
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("emulated disk, -j ") + jobs);
    TempDir small;
    auto r = conv({"-j", jobs, "-t", "table.inf", "-o", small.path(), "plan.zev"},
                  {{"ZEVANORT_DRIVES", "C=/;E=" + small.path() + ":1457664:20000"}});
    EXPECT_EQ(r.exit_code, 1);
    for (const char* f : {"DXF", "PostScript"})
      EXPECT_NE(r.err.find(std::string("plan.zev: ") + f +
                           " nicht geschrieben: Schreibfehler, DOS-Fehler 39: Datenträger voll"),
                std::string::npos)
          << r.err;
    EXPECT_NE(r.err.find("plan.zev: TIFF nicht geschrieben: nicht genug Platz auf dem Laufwerk für das Bild"),
              std::string::npos)
        << r.err;
    for (int i = 0; i < 5; ++i) {
      std::string name = std::string("plan.") + kExts[i];
      if (small.exists(name)) {
        EXPECT_TRUE(small.read(name) == want[i]) << name << " is not whole";
      }
    }
    EXPECT_FALSE(small.exists("plan.dxf"));
    EXPECT_FALSE(small.exists("plan.tif"));
    // One child gives the bytes of the formats that failed back before it
    // writes the PCX; children at once share the disk's bytes, and the PCX
    // may find them taken.
    if (std::string(jobs) == "1") {
      EXPECT_EQ(small.read("plan.pcx"), want[4]);
    }
    EXPECT_FALSE(has_temp(small.path()));
  }
}

// Ctrl-C, a request to terminate or a hang-up while a large drawing is
// converted: the run ends at once with 130, nothing of it is put in place,
// and no temporary file stays.
TEST_F(Zevconv, InterruptLeavesNoPartFiles) {
  const std::string drawing = random_drawing(60000, 240, 160, 9);
  dir.write("big.zev", drawing);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      // The page formats make the work last seconds.
      execl(zevconv().c_str(), "zevconv", "-j", "1", "-f", "hpgl,dxf,ps,tiff,pcx,svg,pdf,eps,png", "-t", "table.inf",
            "big.zev", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The signal comes while the work is under way: once a child converts
    // (its files have no names until they are whole).
    const std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    for (int i = 0; i < 5000 && zevtest::read_file(children).empty(); ++i) usleep(1000);
    ASSERT_FALSE(zevtest::read_file(children).empty()) << "the conversion never began";
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"big.zev", "table.inf"}));
  }
}

}  // namespace
