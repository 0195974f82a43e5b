// The launcher end to end: the real zevanort in a temporary tree, with
// stand-in children that log their start and leave the hand-over files a
// test asks for.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "launch/starten.h"
#include "platform/dos/dos.h"
#include "support/progtest.h"
#include "support/runfiles.h"

namespace fs = std::filesystem;

namespace {

const char* const kChildren[] = {"nuvrak", "oeffnen", "tablet", "brelvo",  "tamor",
                                 "kelin",  "sordan",  "pivel",  "speicher"};
const std::vector<std::string> kAll(std::begin(kChildren), std::end(kChildren));
const std::vector<std::string> kUntilTablet = {"nuvrak", "oeffnen", "tablet"};
using zevtest::kRunFiles;

// Each child leaves what the real one would: nuvrak sp.inf, oeffnen oef.inf
// and the list files, tablet zev.tmp and speich.inf, each converter its work
// file; speicher keeps a copy of verz.inf for the test.
std::string normal_actions(const std::string& sp = "1", const std::string& speich = "HAUS") {
  return "nuvrak write sp.inf " + sp +
         "\n"
         "oeffnen write oef.inf \n"
         "oeffnen write verz.lst x\n"
         "oeffnen write dat.lst x\n"
         "tablet write zev.tmp L\n"
         "tablet write speich.inf " +
         speich +
         "\n"
         "brelvo write HPGL.TMP x\n"
         "tamor write DXF.TMP x\n"
         "kelin write PS1.TMP x\n"
         "sordan write TIFF.TMP x\n"
         "pivel write pcx.tmp x\n"
         "speicher copy verz.inf verz.keep\n";
}

// The tree: root = drive C, C:\PROG the installation, C:\START the folder
// the user starts from, C:\DOS and D:\TOOLS other folders on the PATH.
class Launcher : public ::testing::Test {
 protected:
  zevtest::TempDir tmp;
  std::string root, prog, start, tools;
  std::map<std::string, std::string> env;

  void SetUp() override {
    root = zevtest::real_path(tmp.path());
    prog = root + "/prog";
    start = root + "/start";
    tools = root + "/tools";
    for (const std::string& d : {prog, start, tools, root + "/dos"}) fs::create_directory(d);
    install(prog);
    env = {{"ZEVANORT_DRIVES", "C=" + root + ";D=" + tools},
           {"ZEVANORT_PATH", "C:\\DOS;C:\\PROG;D:\\"},
           {"ZEVTEST_LOG", root + "/run.log"},
           {"ZEVTEST_ACTIONS", root + "/actions"},
           {"ZEVANORT_VIDEO", "headless"}};  // never a window, whatever display the tests have
    actions(normal_actions());
  }

  // An installation: the launcher, the marker and the stand-in children.
  void install(const std::string& dir, const std::vector<std::string>& children = kAll) {
    ASSERT_EQ(zevtest::install(dir, {"zevanort", "VERKNUPF.RZB"}), "");
    for (const std::string& c : children) fs::copy_file(ZEV_STANDIN, dir + "/" + c);
  }
  void actions(const std::string& a) { zevtest::write_file(root + "/actions", a); }

  zevtest::RunResult run(const std::string& cwd, const std::string& input = "") {
    return zevtest::run({prog + "/zevanort"}, cwd, input, env);
  }
  // The children that ran, in order; each must have seen start.inf "1",
  // no arguments and the program directory as working directory.
  std::vector<std::string> ran(const std::string& where) {
    std::vector<std::string> names;
    std::string log = zevtest::read_file(root + "/run.log");
    size_t pos = 0, e;
    while ((e = log.find('\n', pos)) != std::string::npos) {
      std::string l = log.substr(pos, e - pos);
      pos = e + 1;
      std::string n = l.substr(0, l.find(' '));
      EXPECT_EQ(l, n + " start=1 args=0 cwd=" + where) << l;
      names.push_back(n);
    }
    return names;
  }
  // A run with that DOS PATH from cwd: every child ran, in the program
  // directory, with verz.inf as `verz`; the run's files went whichever way
  // the program directory was spelt.
  void whole_run(const std::string& path, const std::string& cwd, const std::string& verz) {
    env["ZEVANORT_PATH"] = path;
    fs::remove(root + "/run.log");
    auto r = run(cwd);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(ran(prog), kAll);
    EXPECT_EQ(zevtest::read_file(prog + "/verz.keep"), verz);
    EXPECT_FALSE(zevtest::file_exists(prog + "/verz.inf"));
    EXPECT_EQ(zevtest::read_file(prog + "/start.inf"), "0\r\n");
  }
  std::vector<std::string> files(const std::string& dir) {
    std::vector<std::string> r;
    for (auto& e : fs::directory_iterator(dir)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
  }
};

std::vector<std::string> out_lines(const std::string& out) {
  std::vector<std::string> r;
  size_t pos = 0, e;
  while ((e = out.find('\n', pos)) != std::string::npos) {
    r.push_back(out.substr(pos, e - pos));
    pos = e + 1;
  }
  return r;
}

}  // namespace

// Every file below a folder with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> r;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) r[e.path().string()] = zevtest::read_file(e.path().string());
  return r;
}

// One run at a time in a program directory: a second launcher while the
// first one's child runs says so and ends, touching nothing; the lock is
// the launcher's, so that once it is killed a new run goes through.
TEST_F(Launcher, OneRunAtATimeAndAKilledRunBlocksNothing) {
  zevtest::write_file(root + "/slow", "nuvrak sleep 30000\n");
  zevtest::Start how;
  how.cwd = start;
  how.env = env;
  how.env["ZEVTEST_ACTIONS"] = root + "/slow";
  how.quiet = true;
  how.own_group = true;
  pid_t first = zevtest::start({prog + "/zevanort"}, how);
  for (int i = 0; i < 100 && !zevtest::file_exists(root + "/run.log"); ++i) ::usleep(50000);
  ASSERT_EQ(ran(prog), std::vector<std::string>{"nuvrak"});

  const auto before = snapshot(root);
  auto r = run(start);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("ZEVANORT l\u00e4uft bereits"), std::string::npos) << r.out;
  EXPECT_TRUE(snapshot(root) == before) << "the second launcher touched a file of the first run";
  EXPECT_TRUE(zevtest::running(first));

  // Killed, the first run holds nothing (its child sleeps on).
  ::kill(first, SIGKILL);
  EXPECT_EQ(zevtest::wait_for(first, std::chrono::seconds(5)), 128);
  fs::remove(root + "/run.log");
  r = run(start);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ran(prog), kAll);
  EXPECT_EQ(zevtest::read_file(prog + "/start.inf"), "0\r\n");
  ::kill(-first, SIGKILL);  // the child left sleeping
}

TEST_F(Launcher, RunsTheWholeChainAndCleansUp) {
  auto r = run(start);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ran(prog), kAll);
  EXPECT_EQ(out_lines(r.out),
            (std::vector<std::string>{"[nuvrak]", "[oeffnen]", "[tablet]", "Einen Moment bitte ...", "[brelvo]",
                                      "[tamor]", "[kelin]", "[sordan]", "[pivel]", "[speicher]"}));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(zevtest::read_file(prog + "/verz.keep"), "C:\\START\r\nC:\\PROG\r\n");
  EXPECT_EQ(zevtest::read_file(prog + "/start.inf"), "0\r\n");
  // Of the run's files only start.inf and zev.tmp stay; the start folder
  // and the other folders on the PATH are untouched.
  std::vector<std::string> want = {"VERKNUPF.RZB", "kelin",    "nuvrak",    "oeffnen", "pivel",
                                   "sordan",       "speicher", "start.inf", "tablet",  "tamor",
                                   "verz.keep",    "zev.tmp",  "zevanort",  "brelvo",  "zevanort.lck"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(files(prog), want);
  EXPECT_TRUE(files(start).empty());
  EXPECT_TRUE(files(tools).empty());
  EXPECT_TRUE(files(root + "/dos").empty());
}

TEST_F(Launcher, FindsTheProgramDirectory) {
  // D:\ holds an installation too: PATH is searched left to right and stops
  // at the first folder with the marker.
  install(tools);
  struct Case {
    const char* what;
    std::string path;  // ZEVANORT_PATH; "host" for the host PATH
    std::string cwd;
    std::string verz;  // verz.inf as the children saw it
  } cases[] = {
      {"started in the program directory", "D:\\", prog, "C:\\PROG\r\nC:\\PROG\r\n"},
      {"between other elements", "C:\\DOS;C:\\PROG;D:\\", start, "C:\\START\r\nC:\\PROG\r\n"},
      {"in small letters", "c:\\dos;c:\\prog;d:\\", start, "C:\\START\r\nc:\\prog\r\n"},
      {"with a closing backslash", "C:\\DOS\\;C:\\PROG\\", start, "C:\\START\r\nC:\\PROG\\\r\n"},
      {"after bad elements", ";;C:\\NOPE;C:\\ACTIONS;Q:\\;C:\\DOS\\\\;\\PROG;D:\\", start, "C:\\START\r\n\\PROG\r\n"},
      {"without a drive letter", "PROG", root, "C:\\\r\nPROG\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    whole_run(k.path, k.cwd, k.verz);
    EXPECT_FALSE(zevtest::file_exists(prog + "/sp.inf"));
    EXPECT_FALSE(zevtest::file_exists(tools + "/start.inf"));
  }
}

TEST_F(Launcher, FindsItAlongTheHostPath) {
  // No DOS PATH setting: the host PATH in DOS form, with the folders outside
  // drive C left out. (Drive C is the temporary root, so that aliases in the
  // shared /tmp cannot change under the run.)
  env["ZEVANORT_PATH"] = "";
  env["PATH"] = "/usr/bin:" + root + "/dos:" + prog + ":/bin";
  auto r = run(start);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ran(prog), kAll);
  EXPECT_EQ(zevtest::read_file(prog + "/verz.keep"), "C:\\START\r\nC:\\PROG\r\n");
  EXPECT_FALSE(zevtest::file_exists(prog + "/verz.inf"));
}

TEST_F(Launcher, TheDiskSpaceAnswerDecides) {
  std::string no_answer = normal_actions();
  no_answer.erase(0, no_answer.find('\n') + 1);  // nuvrak leaves no sp.inf
  struct Case {
    const char* what;
    std::string actions;
    bool with_nuvrak;
    std::vector<std::string> ran;
    int report;  // the error code reported for sp.inf, 0 for none
    bool cleaned;
    bool fifo = false;  // sp.inf is a FIFO that nobody writes
  } cases[] = {
      {"sp.inf 0 stops the run", normal_actions("0"), true, {"nuvrak"}, 0, false},
      {"0 and a blank goes on", normal_actions("0 "), true, kAll, 0, true},
      {"00 goes on", normal_actions("00"), true, kAll, 0, true},
      {"no disk-space check, no sp.inf",
       normal_actions(),
       false,
       {"oeffnen", "tablet", "brelvo", "tamor", "kelin", "sordan", "pivel", "speicher"},
       2,
       true},
      {"sp.inf a FIFO: refused, not waited on", no_answer, true, kAll, 5, true, true},
  };
  for (const Case& k : cases) {
    fs::remove(root + "/run.log");
    fs::remove(prog + "/nuvrak");
    if (k.with_nuvrak) fs::copy_file(ZEV_STANDIN, prog + "/nuvrak");
    if (k.fifo) {
      ASSERT_EQ(::mkfifo((prog + "/sp.inf").c_str(), 0644), 0);
    }
    actions(k.actions);
    auto r = run(start, "\n");
    EXPECT_EQ(r.exit_code, 0) << k.what;
    EXPECT_EQ(ran(prog), k.ran) << k.what;
    bool reported =
        r.out.find("Reset von zu Sp.inf von ZEVANORT meldet Fehler:\nIOResult = " + std::to_string(k.report) + "\n") !=
        std::string::npos;
    EXPECT_EQ(reported, k.report != 0) << k.what << "\n" << r.out;
    EXPECT_EQ(zevtest::read_file(prog + "/start.inf"), "0\r\n") << k.what;
    EXPECT_EQ(zevtest::file_exists(prog + "/verz.inf"), !k.cleaned) << k.what;
    EXPECT_EQ(zevtest::file_exists(prog + "/sp.inf"), !k.cleaned && k.with_nuvrak) << k.what;
  }
}

TEST_F(Launcher, AProgramDirectoryReachedThroughALink) {
  // An installation outside drive C, reached by a link that leads out of it;
  // another reached by a link inside; a stray nuvrak in C:\ that must never
  // run.
  zevtest::TempDir other;
  std::string elsewhere = zevtest::real_path(other.path());
  install(elsewhere);
  ASSERT_EQ(::symlink(elsewhere.c_str(), (root + "/outprog").c_str()), 0);
  ASSERT_EQ(::symlink("prog", (root + "/linkprog").c_str()), 0);
  zevtest::write_file(root + "/nuvrak", "#!/bin/sh\necho stray >> \"$ZEVTEST_LOG\"\n");
  ::chmod((root + "/nuvrak").c_str(), 0755);
  std::vector<std::string> installed = files(elsewhere);
  struct Case {
    const char* what;
    std::string path, cwd, verz;
  } cases[] = {
      {"a link inside the drive", "C:\\LINKPROG", start, "C:\\START\r\nC:\\LINKPROG\r\n"},
      {"a link leading out is not seen", "C:\\OUTPROG;C:\\PROG", start, "C:\\START\r\nC:\\PROG\r\n"},
      {"started in a link leading out", "C:\\PROG", root + "/outprog", "C:\\\r\nC:\\PROG\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    whole_run(k.path, k.cwd, k.verz);
    EXPECT_FALSE(zevtest::file_exists(root + "/start.inf"));
    EXPECT_EQ(files(elsewhere), installed);
  }
}

TEST_F(Launcher, TheSaveAnswerDecides) {
  struct Case {
    const char* what;
    std::string actions;
    bool with_tablet;
    bool converts;
    bool report;
  } cases[] = {
      {"? skips converting and saving", normal_actions("1", "?"), true, false, false},
      {"?? converts", normal_actions("1", "??"), true, true, false},
      {"a blank and ? converts", normal_actions("1", " ?"), true, true, false},
      {"an empty name converts", normal_actions("1", ""), true, true, false},
      {"no tracing program, no speich.inf", normal_actions(), false, true, true},
  };
  for (const Case& k : cases) {
    fs::remove(root + "/run.log");
    fs::remove(prog + "/tablet");
    if (k.with_tablet) fs::copy_file(ZEV_STANDIN, prog + "/tablet");
    actions(k.actions);
    auto r = run(start, "\n");
    EXPECT_EQ(r.exit_code, 0) << k.what;
    std::vector<std::string> want = {"nuvrak", "oeffnen"};
    if (k.with_tablet) want.push_back("tablet");
    if (k.converts) want.insert(want.end(), {"brelvo", "tamor", "kelin", "sordan", "pivel", "speicher"});
    EXPECT_EQ(ran(prog), want) << k.what;
    EXPECT_EQ(r.out.find("Einen Moment bitte ...") != std::string::npos, k.converts) << k.what;
    bool reported =
        r.out.find("Reset der Datei SPEICH.INF von ZEVANORT meldet Fehler:\nIOResult = 2\n") != std::string::npos;
    EXPECT_EQ(reported, k.report) << k.what;
    for (const char* f : kRunFiles) EXPECT_FALSE(zevtest::file_exists(prog + "/" + f)) << k.what << " " << f;
  }
}

TEST_F(Launcher, DeletionsPassOverWhatIsMissingOrProtected) {
  // Only some of the run's files exist, and one of them may not be deleted.
  actions("nuvrak write sp.inf 1\ntablet write speich.inf ?\ntablet write DXF.TMP x\ntablet write hpgl.tmp x\n");
  zevtest::write_file(prog + "/verz.lst", "x");
  ::chmod((prog + "/verz.lst").c_str(), 0444);
  zevtest::write_file(prog + "/keep.tmp", "x");
  auto r = run(start);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "[nuvrak]\n[oeffnen]\n[tablet]\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(zevtest::file_exists(prog + "/verz.lst"));
  EXPECT_TRUE(zevtest::file_exists(prog + "/keep.tmp"));
  for (const char* f : {"DXF.TMP", "hpgl.tmp", "sp.inf", "speich.inf", "verz.inf"})
    EXPECT_FALSE(zevtest::file_exists(prog + "/" + f)) << f;
}

TEST_F(Launcher, TheProgramDirectoryFoundNowhere) {
  env["ZEVANORT_PATH"] = "C:\\DOS;;D:\\;C:\\NOPE";
  auto r = run(start);
  EXPECT_EQ(r.exit_code, 0);
  std::vector<std::string> lines = out_lines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_NE(lines[0].find("VERKNUPF.RZB"), std::string::npos);
  EXPECT_FALSE(zevtest::file_exists(root + "/run.log"));
  for (const std::string& d : {prog, start, tools, root})
    for (const char* f : {"verz.inf", "start.inf"}) EXPECT_FALSE(zevtest::file_exists(d + "/" + f)) << d << f;
}

TEST_F(Launcher, BadSettingsAndLongDirectories) {
  // Bad drive entries are reported on standard error and skipped.
  env["ZEVANORT_DRIVES"] = "C=" + root + ";X;D=/no/such/folder;E=" + tools;
  env["ZEVANORT_PATH"] = "C:\\PROG";
  // A start folder deeper than 255 characters.
  std::string deep = start;
  for (int i = 0; i < 30; ++i) deep += "/folder" + std::to_string(i);
  fs::create_directories(deep);
  auto r = run(deep);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ran(prog), kAll);
  EXPECT_NE(r.err.find("\"X\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/no/such/folder"), std::string::npos) << r.err;
  std::string verz = zevtest::read_file(prog + "/verz.keep");
  std::string line1 = verz.substr(0, verz.find("\r\n"));
  EXPECT_GT(line1.size(), 255u);
  EXPECT_EQ(line1.substr(0, 9), "C:\\START\\");
  EXPECT_EQ(line1.substr(line1.size() - 9), "\\FOLDER29");
  EXPECT_TRUE(files(deep).empty());
  EXPECT_FALSE(zevtest::file_exists(prog + "/verz.inf"));
}

TEST_F(Launcher, AChainWithTheRealHpglConverter) {
  fs::remove(prog + "/brelvo");
  fs::copy_file(zevtest::progdir() + "/brelvo", prog + "/brelvo");
  zevtest::write_file(prog + "/table.inf", "640\r\n448\r\n300\r\n200\r\n0\r\n");  // 200 mm high
  zevtest::write_file(prog + "/zev.tmp", "L\r\n10\r\n20\r\n30\r\n20\r\n");
  actions("nuvrak write sp.inf 1\ntablet write speich.inf HAUS\nspeicher copy HPGL.TMP saved.hgl\n");
  auto r = run(start);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ran(prog),
            (std::vector<std::string>{"nuvrak", "oeffnen", "tablet", "tamor", "kelin", "sordan", "pivel", "speicher"}));
  EXPECT_EQ(zevtest::read_file(prog + "/saved.hgl"), "IN;\r\nSP1;\r\nPU400,7200;\r\nPD1200,7200;\r\nSP0;\r\n");
  EXPECT_FALSE(zevtest::file_exists(prog + "/HPGL.TMP"));
  EXPECT_TRUE(zevtest::file_exists(prog + "/zev.tmp"));
}

// The terminal closed while the user traces: the hang-up reaches the whole
// run (its process group). The run ends at once, no converter starts, and
// its files go as at a normal end: start.inf says "0", no hand-over file,
// list file or work file of the run stays behind.
TEST_F(Launcher, AHangUpEndsTheRunWithItsCleanUp) {
  actions(normal_actions() + "tablet sleep 20000\n");
  for (const char* w : {"HPGL.TMP", "DXF.TMP", "PS1.TMP", "TIFF.TMP", "pcx.tmp"})
    zevtest::write_file(prog + "/" + w, "aus einem alten Lauf");
  zevtest::Start how;
  how.cwd = start;
  how.env = env;
  how.quiet = true;
  how.own_group = true;
  pid_t pid = zevtest::start({prog + "/zevanort"}, how);
  for (int i = 0; i < 500 && zevtest::read_file(root + "/run.log").find("tablet") == std::string::npos; ++i)
    usleep(10000);
  ASSERT_NE(zevtest::read_file(root + "/run.log").find("tablet"), std::string::npos);
  kill(-pid, SIGHUP);
  EXPECT_EQ(zevtest::wait_for(pid, std::chrono::seconds(10)), 0);
  EXPECT_EQ(ran(prog), kUntilTablet);
  EXPECT_EQ(zevtest::read_file(prog + "/start.inf"), "0\r\n");
  for (const char* f : kRunFiles) EXPECT_FALSE(zevtest::file_exists(prog + "/" + f)) << f;
}

// After such a run a converter that refuses its page (a tracing area of
// 2 x 810 mm, which setup takes: the raster page would be 300 x 121500)
// never leaves an earlier run's work file for the save program to copy.
TEST_F(Launcher, AnOldWorkFileIsNeverSavedAsTheNewDrawing) {
  for (const char* c : {"sordan", "pivel"}) {
    fs::remove(prog + "/" + c);
    fs::copy_file(zevtest::progdir() + "/" + c, prog + "/" + c);
  }
  zevtest::write_file(prog + "/table.inf", "640\r\n448\r\n2\r\n810\r\n0\r\n");
  zevtest::write_file(prog + "/zev.tmp", "L\r\n1\r\n1\r\n2\r\n2\r\n");
  zevtest::write_file(prog + "/TIFF.TMP", "das Bild eines alten Laufs");
  zevtest::write_file(prog + "/pcx.tmp", "das Bild eines alten Laufs");
  actions(
      "nuvrak write sp.inf 1\ntablet write speich.inf HAUS\n"
      "speicher copy TIFF.TMP HAUS.TIF\nspeicher copy pcx.tmp HAUS.PCX\n");
  auto r = run(start);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(ran(prog), (std::vector<std::string>{"nuvrak", "oeffnen", "tablet", "brelvo", "tamor", "kelin",
                                                 "speicher"}));  // and the real sordan and pivel
  EXPECT_NE(r.out.find("Seitengröße 300 x 121500 nicht möglich"), std::string::npos) << r.out;
  EXPECT_FALSE(zevtest::file_exists(prog + "/HAUS.TIF"));
  EXPECT_FALSE(zevtest::file_exists(prog + "/HAUS.PCX"));
}

// The start check itself: only a first character "1" of the first line
// counts.
TEST(StartCheck, OnlyAOneAtTheStartOfTheFirstLineAnswersTrue) {
  struct Case {
    std::string start_inf;
    bool started;
  } cases[] = {
      {"1\r\n", true},      {"10\r\n", true},  {"1", true},      {"1 und mehr\r\n0\r\n", true},
      {"\r\n1\r\n", false}, {" 1\r\n", false}, {"2\r\n", false}, {"0\r\n1\r\n", false},
      {"", false},
  };
  for (const Case& k : cases) {
    zevtest::TempDir dir;
    dir.write("start.inf", k.start_inf);
    zevtest::InDir in(dir.path());
    ASSERT_TRUE(in.ok());
    dos::reset();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(starten::started_by_launcher(), k.started) << k.start_inf;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << k.start_inf;
  }
  dos::reset();
}
