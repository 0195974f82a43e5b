// The whole chain as a user meets it: the real launcher and every program it
// starts, in a temporary installation on drive C, started from the user's
// folder E:\PLAENE on an emulated drive E. Headless: each program reads its
// own script from one folder. A drawing is traced, saved in all six formats,
// opened again, changed and saved over the old files; the early ways out of
// a run leave the user's drive as it was; the reports of the graphics
// programs show in their windows when standard input is nobody's terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/disk.h"
#include "support/progtest.h"
#include "support/runfiles.h"
#include "support/tablet.h"
#include "ui/uitest.h"

namespace fs = std::filesystem;

namespace {

using zevtest::converted;
using zevtest::Converter;
using zevtest::crlf;
using zevtest::kConverters;
using zevtest::kRunFiles;
using zevtest::TempDir;
using namespace zevtest::script;
using namespace zevtest::tablet;

// What an installation holds for a run of the chain.
const std::vector<std::string> kInstalled = {"zevanort",     "nuvrak",    "oeffnen",      "tablet",   "brelvo",
                                             "tamor",        "kelin",     "sordan",       "pivel",    "speicher",
                                             "ZEVANORT.box", "datei.box", "VERKNUPF.RZB", "table.inf"};
const std::string kNeu = then_type("n");
// "Öffnen", then HAUS typed over the "*.zev" of the name field (which
// shows it selected: the first key replaces it).
const std::string kOpenHaus = then_type("ö") + "wait 1500\ntype haus\nkey Enter\n";

// tablet: one more line traced, and what it leaves.
const std::string kOneMoreLine = "wait 100\nclick 100 400\nclick 300 400\nkey Esc\n";
const std::string kOneMoreLineRecord = crlf({"L", "37.50", "146.00", "112.50", "146.00"});
// "Speichern", the name typed.
const std::string kSaveAsHaus = "key s\nwait 100\ntype HAUS\nkey Enter\n";
// "Ende" with a drawing not saved, "Ja" to leave.
const std::string kLeaveUnsaved = "key e\nwait 100\nkey j\n";

// The run's tree: drive C holds the installation C:\ZEVANORT, drive E (an
// emulated disk) the user's files; the scripts lie outside both.
class Chain : public ::testing::Test {
 protected:
  TempDir tmp;
  std::string root, prog, user, scripts;
  std::map<std::string, std::string> env;

  void SetUp() override {
    root = zevtest::real_path(tmp.path());
    prog = root + "/c/ZEVANORT";
    user = root + "/e";
    scripts = root + "/skripte";
    for (const std::string& d : {prog, user + "/PLAENE/ARCHIV", scripts}) fs::create_directories(d);
    ASSERT_EQ(zevtest::install(prog, kInstalled), "") << "missing from the build";
    // What the user had before: another drawing, a note, a folder.
    zevtest::write_file(user + "/PLAENE/ALT.ZEV", crlf({"R", "10", "10", "50", "40"}));
    zevtest::write_file(user + "/PLAENE/ARCHIV/ALT.HGL", "IN;\r\n");
    zevtest::write_file(user + "/NOTIZ.TXT", "Gartenhaus\r\n");
    env = zevtest::headless_env(scripts);
    env["ZEVANORT_PATH"] = "C:\\ZEVANORT";
    drives("500000000", "50000000");
  }

  // The free bytes of the two drives.
  void drives(const std::string& c_free, const std::string& e_free) {
    env["ZEVANORT_DRIVES"] = "C=" + root + "/c:1000000000:" + c_free + ";E=" + user + ":100000000:" + e_free;
  }

  // Each program's script; a program left out gets no input.
  void script(const std::map<std::string, std::string>& s) {
    for (auto& e : fs::directory_iterator(scripts)) fs::remove(e.path());
    for (auto& [program, text] : s) zevtest::write_file(scripts + "/" + program + ".txt", text);
  }

  // The launcher, started from the user's folder. Standard input is empty:
  // nobody answers on a terminal.
  zevtest::RunResult run() { return zevtest::run({prog + "/zevanort"}, user + "/PLAENE", "", env, 120); }

  std::string saved(const std::string& ext) const { return zevtest::read_file(user + "/PLAENE/HAUS" + ext); }

  // The names of the program directory after a run.
  std::set<std::string> installation() const {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(prog)) names.insert(e.path().filename().string());
    return names;
  }
  std::set<std::string> installed_and(std::initializer_list<const char*> more) const {
    std::set<std::string> names(std::begin(kInstalled), std::end(kInstalled));
    names.insert(more.begin(), more.end());
    names.insert("zevanort.lck");  // the run's lock file stays, empty
    return names;
  }
};

// Every file and folder below a folder, with its bytes.
// The files and folders below a folder and what they hold; the ledger of an
// emulated disk's free bytes, the disk's own, is left out.
std::map<std::string, std::string> tree(const std::string& dir) {
  std::map<std::string, std::string> t;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.path().filename() == dos::disk::kLedger) continue;
    std::string rel = e.path().string().substr(dir.size());
    t[rel] = e.is_directory() ? "<folder>" : zevtest::read_file(e.path().string());
  }
  return t;
}

// Every saved output opens in the real reader of its format, in a folder of
// its own (the readers write files of their own).
void expect_readers_open(const std::string& folder) {
  TempDir d;
  for (const char* ext : {".HGL", ".DXF", ".PS", ".TIF", ".PCX"})
    d.write(std::string("HAUS") + ext, zevtest::read_file(folder + "/HAUS" + ext));

  auto h = zevtest::run({"/usr/bin/hp2xx", "-m", "pbm", "-f", "out.pbm", "HAUS.HGL"}, d.path());
  EXPECT_EQ(h.exit_code, 0) << h.err;
  EXPECT_TRUE(std::regex_search(h.err, std::regex("HPGL command\\(s\\) ignored: 0\\b"))) << h.err;

  auto py = zevtest::run({"/usr/bin/python3", "-c",
                          "import ezdxf\n"
                          "doc = ezdxf.readfile('HAUS.DXF')\n"
                          "a = doc.audit()\n"
                          "assert not a.has_errors, [e.message for e in a.errors]\n"
                          "print(len(doc.modelspace().query('LINE')) > 0)\n"},
                         d.path());
  EXPECT_EQ(py.exit_code, 0) << py.err;
  EXPECT_EQ(py.out, "True\n");

  auto gs =
      zevtest::run({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "HAUS.PS"}, d.path());
  EXPECT_EQ(gs.exit_code, 0) << gs.out << gs.err;
  EXPECT_EQ(gs.out + gs.err, "");

  auto tif = zevtest::run({"/usr/bin/tiffinfo", "HAUS.TIF"}, d.path());
  EXPECT_EQ(tif.exit_code, 0) << tif.err;
  EXPECT_NE(tif.out.find("Image Width: 300 Image Length: 200"), std::string::npos) << tif.out;

  auto pcx = zevtest::run({"/bin/sh", "-c", "pcxtoppm HAUS.PCX > haus.ppm"}, d.path());
  EXPECT_EQ(pcx.exit_code, 0) << pcx.err;
  EXPECT_EQ(d.read("haus.ppm").rfind("P6\n300 200\n255\n", 0), 0u);
}

TEST_F(Chain, TracedSavedInSixFormatsThenOpenedChangedAndSavedOver) {
  const std::string table = zevtest::read_file(prog + "/table.inf");
  std::map<std::string, std::string> before = tree(user);

  // First run: a new drawing, traced and saved as HAUS in every format.
  std::string save_all;
  for (int i = 1; i <= 6; ++i) save_all += format(i) + then("Enter");
  script({{"oeffnen", kNeu}, {"tablet", kEveryFigure + kSaveAsHaus}, {"speicher", save_all + then_type("b")}});
  auto r = run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Einen Moment bitte ...\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zevtest::read_file(prog + "/zev.tmp"), kEveryFigureRecords);
  EXPECT_EQ(zevtest::read_file(prog + "/start.inf"), "0\r\n");
  // The run's files are gone; start.inf, table.inf and zev.tmp stay, and
  // nothing else is left behind.
  EXPECT_EQ(installation(), installed_and({"start.inf", "zev.tmp"}));
  for (const char* f : kRunFiles) EXPECT_FALSE(zevtest::file_exists(prog + "/" + f)) << f;

  // The user's drive holds the six files and nothing else new.
  std::map<std::string, std::string> after = tree(user);
  std::map<std::string, std::string> want = before;
  std::map<std::string, std::string> work = converted(kEveryFigureRecords, table);
  want["/PLAENE/HAUS.ZEV"] = kEveryFigureRecords;
  for (const Converter& c : kConverters) want[std::string("/PLAENE/HAUS") + c.ext] = work[c.ext];
  for (auto& [name, bytes] : want) EXPECT_TRUE(after.count(name) && after[name] == bytes) << name;
  for (auto& [name, bytes] : after) EXPECT_TRUE(want.count(name)) << name << " is new";
  expect_readers_open(user + "/PLAENE");

  // Second run: HAUS.ZEV opened through the open dialog, a line added, and
  // every format saved over the old file ("Ja" to the question).
  std::string save_over;
  for (int i = 1; i <= 6; ++i) save_over += format(i) + then("Enter") + then_type("j");
  script({{"oeffnen", kOpenHaus}, {"tablet", kOneMoreLine + kSaveAsPreset}, {"speicher", save_over + then_type("b")}});
  r = run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Einen Moment bitte ...\n");
  EXPECT_EQ(r.err, "");
  const std::string changed = kEveryFigureRecords + kOneMoreLineRecord;
  EXPECT_EQ(saved(".ZEV"), changed);
  work = converted(changed, table);
  for (const Converter& c : kConverters) EXPECT_TRUE(saved(c.ext) == work[c.ext]) << c.ext;
  EXPECT_EQ(tree(user).size(), after.size()) << "the files were saved over, none beside them";
  EXPECT_EQ(installation(), installed_and({"start.inf", "zev.tmp"}));
  expect_readers_open(user + "/PLAENE");
}

// The underlay through the whole chain: a scan chosen and laid under a new
// drawing, the drawing saved in the own format, and its folder moved with
// the scan in it; opened again from there, the drawing shows the scan.
TEST_F(Chain, TheUnderlayGoesWithTheDrawingAndComesBack) {
  fs::create_directories(user + "/PLAENE/SCANS");
  zevtest::write_file(user + "/PLAENE/SCANS/HAUS.BMP", grey_bmp(400, 300, 100, [](int, int) { return 255; }));
  // In the open dialog "SCANS\HAUS.BMP" leads into the folder, a second
  // Enter opens the image; "Später" leaves it at its true size.
  const std::string vorlage =
      "wait 100\nkey v\n" + then_type("SCANS\\HAUS.BMP") + then("Enter") + then("Enter") + then_type("s");
  script({{"oeffnen", kNeu},
          {"tablet", vorlage + kOneMoreLine + kSaveAsHaus},
          {"speicher", format(1) + then("Enter") + then_type("b")}});
  auto r = run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(saved(".ZEV"), kOneMoreLineRecord);
  const std::vector<std::string> vor = zevtest::crlf_lines(saved(".VOR"));
  ASSERT_EQ(vor.size(), 5u) << saved(".VOR");
  EXPECT_EQ(vor[0], "ZEVANORT Vorlage 1");
  EXPECT_EQ(vor[1], "Bild=SCANS\\HAUS.BMP") << "relative to the drawing's folder";
  EXPECT_EQ(vor[2], "X=0.254 0 0");  // 100 dpi at the area's corner
  EXPECT_EQ(vor[3], "Y=0 0.254 0");
  // The converters took the drawing alone; vor.tmp stays beside zev.tmp.
  EXPECT_EQ(installation(), installed_and({"start.inf", "zev.tmp", "vor.tmp"}));

  fs::rename(user + "/PLAENE", user + "/NEU");
  script({{"oeffnen", kOpenHaus}, {"tablet", "wait 100\nmove 300 300\nwait 10\nshot " + scripts + "/da.png\nkey e\n"}});
  r = zevtest::run({prog + "/zevanort"}, user + "/NEU", "", env, 120);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  uitest::Image img;
  ASSERT_TRUE(uitest::read_png(scripts + "/da.png", &img));
  // The scan's white at (100, 100), the area's blue beyond its 101.6 mm.
  EXPECT_GT(img.rgb[(100 * img.w + 100) * 3], 60) << "no underlay";
  EXPECT_EQ(img.rgb[(100 * img.w + 400) * 3], 0);
  EXPECT_EQ(zevtest::read_file(user + "/NEU/HAUS.ZEV"), kOneMoreLineRecord);
}

// ZEVANORT_TRACE: each program of the chain appends its start, its DOS
// calls with their answers and its end to one file, in the order of the run.
// A relative name counts from the folder the run starts in, also for the
// children, which work in the program directory.
TEST_F(Chain, TraceFollowsTheRunThroughEveryProgram) {
  const std::string trace = user + "/PLAENE/trace.log";
  zevtest::write_file(trace, "an earlier run\n");
  env["ZEVANORT_TRACE"] = "trace.log";
  script({{"oeffnen", kNeu},
          {"tablet", kOneMoreLine + kSaveAsHaus},
          {"speicher", format(2) + then("Enter") + then_type("b") + then_type("b")}});
  auto r = run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines = zevtest::lf_lines(zevtest::read_file(trace));
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines[0], "an earlier run") << "the trace is appended to";
  // Every line is "<program> <process id> <event>", a program keeps its id;
  // the starts, the ends and the launcher's Exec calls come in the order of
  // the chain.
  const std::regex form("(\\S+) (\\d+) (.+)");
  std::map<std::string, std::string> pid_of;
  std::vector<std::string> order;
  std::map<std::string, std::string> calls;  // each program's calls, one a line
  for (size_t i = 1; i < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, form)) << lines[i];
    const std::string program = m[1], event = m[3];
    EXPECT_EQ(pid_of.emplace(program, m[2]).first->second, m[2]) << lines[i];
    if (event == "start" || event.rfind("end ", 0) == 0 || event.rfind("4B00h exec ", 0) == 0)
      order.push_back(program + " " + event);
    else calls[program] += event + "\n";
  }
  std::vector<std::string> want = {"zevanort start"};
  for (const char* child : {"nuvrak", "oeffnen", "tablet", "brelvo", "tamor", "kelin", "sordan", "pivel", "speicher"}) {
    want.push_back(std::string(child) + " start");
    want.push_back(std::string(child) + " end 0");
    const std::string exe = child == std::string("speicher") ? "speichern.exe" : std::string(child) + ".exe";
    want.push_back("zevanort 4B00h exec \"" + exe + "\" \"\" -> 0");
  }
  want.push_back("zevanort end 0");
  EXPECT_EQ(order, want);
  // Some calls of the hand-over with their answers: nuvrak writes sp.inf, the
  // launcher reads it, the DXF converter writes its work file whole, the
  // launcher erases it at the end.
  const std::string handle = "-> 0 handle \\d+\n";
  EXPECT_TRUE(std::regex_search(calls["nuvrak"], std::regex("3Ch create \"sp.inf\" " + handle))) << calls["nuvrak"];
  EXPECT_TRUE(std::regex_search(calls["zevanort"], std::regex("3Dh open \"sp.inf\" read " + handle)))
      << calls["zevanort"];
  EXPECT_TRUE(std::regex_search(calls["tamor"], std::regex("3Ch create \"DXF.TMP\" " + handle))) << calls["tamor"];
  EXPECT_TRUE(std::regex_search(calls["tamor"], std::regex("40h write handle \\d+ bytes (\\d+) -> 0 written \\1\n")))
      << calls["tamor"];
  EXPECT_NE(calls["zevanort"].find("41h erase \"C:\\ZEVANORT\\DXF.TMP\" -> 0\n"), std::string::npos)
      << calls["zevanort"];
}

// Each early way out: the run ends and the user's drive is as it was.
TEST_F(Chain, EarlyExitsLeaveTheUsersDriveAsItWas) {
  const std::string box = "wait 500\nkey Enter\n";
  struct Case {
    const char* what;
    bool mouse;
    std::string c_free, e_free;
    std::map<std::string, std::string> scripts;
    bool stopped;  // by the disk-space check
    std::string out;
  };
  const Case cases[] = {
      {"no mouse driver: box 14", false, "500000000", "50000000", {{"nuvrak", box}}, true, ""},
      {"the program's drive too full: box 6", true, "2999999", "50000000", {{"nuvrak", box}}, true, ""},
      {"tablet left without saving",
       true,
       "500000000",
       "50000000",
       {{"oeffnen", kNeu}, {"tablet", kEveryFigure + kLeaveUnsaved}},
       false,
       ""},
      {"speicher: Beenden, and Beenden in the warning box",
       true,
       "500000000",
       "50000000",
       {{"oeffnen", kNeu}, {"tablet", kEveryFigure + kSaveAsHaus}, {"speicher", then_type("b") + then_type("b")}},
       false,
       "Einen Moment bitte ...\n"},
      {"no room for the TIFF file on the user's drive: box 7",
       true,
       "500000000",
       "5000",
       {{"oeffnen", kNeu},
        {"tablet", kEveryFigure + kSaveAsHaus},
        {"speicher", format(5) + then("Enter") + then("Enter") + then_type("b") + then_type("b")}},
       false,
       "Einen Moment bitte ...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& e : fs::directory_iterator(prog)) fs::remove(e.path());
    ASSERT_EQ(zevtest::install(prog, kInstalled), "");
    std::map<std::string, std::string> before = tree(user);
    env["ZEVANORT_MOUSE"] = c.mouse ? "" : "off";
    drives(c.c_free, c.e_free);
    script(c.scripts);
    auto r = run();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(tree(user) == before);
    EXPECT_EQ(zevtest::read_file(prog + "/start.inf"), "0\r\n");
    if (c.stopped) {
      EXPECT_EQ(zevtest::read_file(prog + "/sp.inf"), "0\r\n");
      EXPECT_EQ(installation(), installed_and({"start.inf", "sp.inf", "verz.inf"}));
    } else {
      EXPECT_EQ(installation(), installed_and({"start.inf", "zev.tmp"}));
    }
  }
}

// Started from a desktop: standard input is a pipe that never gives a byte.
// The tracing program is missing, so the launcher finds no speich.inf: its
// own report does not wait, and the converters and speicher run on the
// drawing an earlier run left. speicher, missing speich.inf too, shows its
// report in its window and takes Enter from there.
TEST_F(Chain, ReportsShowInTheWindowsWhenNobodyWatchesATerminal) {
  fs::remove(prog + "/tablet");
  zevtest::write_file(prog + "/zev.tmp", kEveryFigureRecords);
  std::map<std::string, std::string> before = tree(user);
  const std::string shot = root + "/report.png";
  script({{"oeffnen", kNeu},
          {"speicher", "wait 1500\nshot " + shot + "\n" + then("Enter") + then_type("b") + then("Esc")}});
  auto r = zevtest::run_with_silent_input({prog + "/zevanort"}, user + "/PLAENE", env, 60);
  EXPECT_EQ(r.exit_code, 0) << "the launcher did not end by itself";
  EXPECT_EQ(r.out,
            "Reset der Datei SPEICH.INF von ZEVANORT meldet Fehler:\nIOResult = 2\n"
            "Einen Moment bitte ...\n"
            "Reset von speich.inf von Speicher meldet Fehler:\nIOResult = 2\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(uitest::compare_golden(shot, "programs", "speicher_report.png"), "");
  EXPECT_TRUE(tree(user) == before);
  EXPECT_EQ(installation(),
            (std::set<std::string>{"zevanort", "nuvrak", "oeffnen", "brelvo", "tamor", "kelin", "sordan", "pivel",
                                   "speicher", "ZEVANORT.box", "datei.box", "VERKNUPF.RZB", "table.inf", "start.inf",
                                   "zev.tmp", "zevanort.lck"}));
}

// As scripts/run.sh starts it: no drive or DOS path settings (drive C is
// the whole host), the program directory found on the host PATH, both it and
// the user's folder under names that are not DOS names. The drawing is
// saved in the folder the launcher was started from.
TEST(RunScript, TheChainFindsItsProgramsAndSavesWhereItWasStarted) {
  TempDir tmp;
  const std::string prog = tmp.path() + "/Programme von Anna/zevanort-build";
  const std::string user = tmp.path() + "/Meine Zeichnungen (2024)";
  const std::string scripts = tmp.path() + "/skripte";
  for (const std::string& d : {prog, user, scripts}) fs::create_directories(d);
  ASSERT_EQ(zevtest::install(prog, kInstalled), "");
  zevtest::write_file(scripts + "/oeffnen.txt", kNeu);
  zevtest::write_file(scripts + "/tablet.txt", kOneMoreLine + kSaveAsHaus);
  zevtest::write_file(scripts + "/speicher.txt", format(2) + then("Enter") + then_type("b") + then_type("b"));
  const char* path = std::getenv("PATH");
  auto r = zevtest::run({"/bin/sh", "-c", "exec zevanort"}, user, "",
                        {{"PATH", prog + ":" + (path ? path : "/usr/bin:/bin")},
                         {"ZEVANORT_DRIVES", ""},
                         {"ZEVANORT_PATH", ""},
                         {"ZEVANORT_VIDEO", "headless"},
                         {"ZEVANORT_GRAPHICS", "vga"},
                         {"ZEVANORT_MOUSE", ""},
                         {"ZEVANORT_SCRIPT", scripts}},
                        120);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Einen Moment bitte ...\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zevtest::read_file(user + "/HAUS.HGL"), "IN;\r\nSP1;\r\nPU1500,560;\r\nPD4500,560;\r\nSP0;\r\n");
  EXPECT_EQ(zevtest::read_file(prog + "/start.inf"), "0\r\n");
  EXPECT_FALSE(zevtest::file_exists(prog + "/verz.inf"));
}

// The read-me's pictures come from headless runs of the chain by
// docs/make-pictures.sh; made anew, they must be the ones in docs/.
TEST(ReadMePictures, AreWhatTheChainShowsNow) {
  TempDir out;
  auto r = zevtest::run({"/bin/bash", zevtest::source_dir() + "/docs/make-pictures.sh", out.path(), zevtest::progdir()},
                        out.path(), "", {}, 120);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const char* name : {"title.png", "open.png", "tracing.png", "format.png", "save.png"}) {
    SCOPED_TRACE(name);
    uitest::Image now, kept;
    ASSERT_TRUE(uitest::read_png(out.file(name), &now));
    ASSERT_TRUE(uitest::read_png(zevtest::source_dir() + "/docs/" + name, &kept));
    EXPECT_TRUE(now.w == kept.w && now.h == kept.h && now.rgb == kept.rgb)
        << "docs/" << name << " is not what the chain shows now: run docs/make-pictures.sh";
  }
}

}  // namespace
