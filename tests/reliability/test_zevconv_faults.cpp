// zevconv where its surroundings work against it: a SIGCHLD it inherits as
// ignored, a drawing that goes away under it, output names the host cannot
// hold, a table.inf with a line no converter uses, another run or a link
// where its outputs go, names that differ only in case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/progtest.h"

namespace {

using zevtest::crlf;
using zevtest::TempDir;

const std::string kMouse = "640\r\n448\r\n240\r\n160\r\n1\r\n";

std::string zevconv() { return zevtest::progdir() + "/zevconv"; }

// A drawing of n lines across the mouse's tracing area.
std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    const int a = i % 200, b = (i * 7) % 150;
    s += crlf({"L", std::to_string(a), std::to_string(b), std::to_string(240 - a), std::to_string(160 - b)});
  }
  return s;
}

std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> s;
  for (const auto& e : std::filesystem::directory_iterator(dir)) s.insert(e.path().filename().string());
  return s;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// zevconv started from dir with the given arguments, standard error into
// a file of its own; with ignore_sigchld it inherits SIGCHLD as ignored, as
// from a parent that never waits for its children.
pid_t start(const TempDir& dir, const std::vector<std::string>& args, bool ignore_sigchld = false) {
  const std::string err = dir.file("stderr.txt");
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    if (ignore_sigchld) signal(SIGCHLD, SIG_IGN);
    std::vector<char*> argv{const_cast<char*>("zevconv")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(zevconv().c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int finish(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The first child process of a process, 0 while it has none.
pid_t first_child(pid_t pid) {
  const std::string list =
      zevtest::read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  return list.empty() ? 0 : static_cast<pid_t>(std::stol(list));
}

bool wait_for_child(pid_t pid) {
  for (int i = 0; i < 2000; ++i) {
    if (first_child(pid) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class ZevconvFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zevtest::file_exists(zevconv())) << "zevconv is missing from the build";
    dir.write("table.inf", kMouse);
  }
  std::string err() const { return dir.read("stderr.txt"); }
  TempDir dir;
};

// SIGCHLD inherited as ignored: the children are still waited for, every
// output is written, and nothing but the outputs is left.
TEST_F(ZevconvFaults, IgnoredSigchldStillWaitsForEveryChild) {
  for (const char* name : {"a.zev", "b.zev", "c.zev"}) dir.write(name, lines(50));
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    const int code = finish(
        start(dir, {"-j", jobs, "--force", "-f", "hpgl,dxf", "-t", "table.inf", "a.zev", "b.zev", "c.zev"}, true));
    EXPECT_EQ(code, 0) << err();
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"a.zev", "b.zev", "c.zev", "a.hgl", "b.hgl", "c.hgl",
                                                           "a.dxf", "b.dxf", "c.dxf", "table.inf", "stderr.txt"}));
    for (const char* out : {"a.hgl", "c.dxf"}) EXPECT_GT(dir.read(out).size(), 100u) << out;
    for (const char* out : {"a.hgl", "b.hgl", "c.hgl", "a.dxf", "b.dxf", "c.dxf"}) std::remove(dir.file(out).c_str());
  }
}

// A drawing that goes away after the checks, while the drawing before it
// is converted, is reported once, although its formats are shared out
// among two children (nine formats are more than one child takes).
TEST_F(ZevconvFaults, DrawingGoneIsReportedOnce) {
  dir.write("first.zev", lines(20000));
  dir.write("second.zev", lines(10));
  pid_t pid = start(
      dir, {"-j", "1", "-f", "hpgl,dxf,ps,tiff,pcx,svg,pdf,eps,png", "-t", "table.inf", "first.zev", "second.zev"});
  ASSERT_TRUE(wait_for_child(pid));
  std::remove(dir.file("second.zev").c_str());
  EXPECT_EQ(finish(pid), 1);
  EXPECT_EQ(count(err(), "second.zev: nicht lesbar, DOS-Fehler 2: Datei nicht gefunden\n"), 1u) << err();
  EXPECT_EQ(count(err(), "second.zev"), 1u) << err();
  EXPECT_TRUE(dir.exists("first.hgl"));
  for (const std::string& f : files_in(dir.path())) EXPECT_NE(f.rfind("second.", 0), 0u) << f;
}

// A drawing whose output name the host cannot hold (over 255 bytes) is
// refused before any work, with the reason.
TEST_F(ZevconvFaults, OutputNameTooLongIsRefusedFirst) {
  const std::string stem(252, 'x');
  dir.write(stem + ".z", lines(3));  // 254 bytes; its .hgl would be 256
  dir.write("ok.zev", lines(3));
  const int code = finish(start(dir, {"-f", "hpgl,ps", "-t", "table.inf", stem + ".z", "ok.zev"}));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(err(), "zevconv: " + stem + ".z: der Name der Ausgabe HPGL wäre 256 Bytes lang (höchstens 255); nichts " +
                       "geschrieben\n");
  EXPECT_EQ(files_in(dir.path()),
            (std::set<std::string>{stem + ".z", "ok.zev", "ok.hgl", "ok.ps", "table.inf", "stderr.txt"}));
}

// A step line that is no number, which no converter uses, is reported and
// the work goes on; a bad size of the tracing area still stops it.
TEST_F(ZevconvFaults, BadStepLineIsReportedNotRefused) {
  dir.write("plan.zev", lines(3));
  dir.write("t.inf", "640x\r\n$1G\r\n240\r\n160\r\n1\r\n");
  EXPECT_EQ(finish(start(dir, {"-f", "hpgl,tiff", "-t", "t.inf", "plan.zev"})), 0) << err();
  EXPECT_EQ(err(),
            "zevconv: Kalibrierung t.inf: Zeile 1 (\"640x\") ist keine Zahl; die Schritte braucht zevconv nicht\n"
            "zevconv: Kalibrierung t.inf: Zeile 2 (\"$1G\") ist keine Zahl; die Schritte braucht zevconv nicht\n");
  EXPECT_TRUE(dir.exists("plan.hgl"));
  EXPECT_TRUE(dir.exists("plan.tif"));

  dir.write("t.inf", "640x\r\n448\r\n24O\r\n160\r\n1\r\n");
  EXPECT_EQ(finish(start(dir, {"-f", "hpgl", "-t", "t.inf", "--force", "plan.zev"})), 1);
  EXPECT_NE(err().find("Zeile 3 (\"24O\") ist keine Zahl\n"), std::string::npos) << err();
}

// Without --force nothing is replaced: not an output that another run makes
// while this one works, not a link named like an output (one that leads
// nowhere, or out of the drive), which counts as existing.
TEST_F(ZevconvFaults, WithoutForceNothingIsReplaced) {
  dir.write("big.zev", lines(15000));
  pid_t pid = start(dir, {"-j", "1", "-f", "hpgl,png", "-t", "table.inf", "big.zev"});
  ASSERT_TRUE(wait_for_child(pid));
  dir.write("big.hgl", "von einem anderen Lauf");
  EXPECT_EQ(finish(pid), 1);
  EXPECT_EQ(dir.read("big.hgl"), "von einem anderen Lauf");
  EXPECT_NE(err().find("big.zev: big.hgl lässt sich nicht an ihren Platz bringen, DOS-Fehler 80"), std::string::npos)
      << err();
  EXPECT_TRUE(dir.exists("big.png"));

  TempDir outside;
  dir.write("plan.zev", lines(3));
  ASSERT_EQ(symlink("nirgends.hgl", dir.file("plan.hgl").c_str()), 0);
  ASSERT_EQ(symlink(outside.file("geheim.dxf").c_str(), dir.file("plan.dxf").c_str()), 0);
  const std::map<std::string, std::string> drives = {{"ZEVANORT_DRIVES", "C=" + dir.path()}};
  auto r = zevtest::run({zevconv(), "-f", "hpgl,dxf,ps", "-t", "table.inf", "plan.zev"}, dir.path(), "", drives);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "zevconv: plan.zev: plan.hgl, plan.dxf gibt es schon; nichts geschrieben (--force ersetzt vorhandene "
            "Ausgaben)\n");
  EXPECT_FALSE(dir.exists("plan.ps"));
  // With --force the links themselves are replaced, never what they lead to.
  r = zevtest::run({zevconv(), "-f", "hpgl,dxf", "--force", "-t", "table.inf", "plan.zev"}, dir.path(), "", drives);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const char* out : {"plan.hgl", "plan.dxf"}) {
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file(out))) << out;
    EXPECT_GT(dir.read(out).size(), 10u) << out;
  }
  EXPECT_FALSE(zevtest::file_exists(dir.file("nirgends.hgl")));
  EXPECT_FALSE(zevtest::file_exists(outside.file("geheim.dxf")));
}

// Two runs at once into one output folder, each with a drawing of its own
// of the same name: each output is the whole output of one of them, and
// exactly one run can say it wrote everything.
TEST_F(ZevconvFaults, TwoRunsIntoOneFolder) {
  std::filesystem::create_directory(dir.file("a"));
  std::filesystem::create_directory(dir.file("b"));
  std::filesystem::create_directory(dir.file("out"));
  dir.write("a/x.zev", lines(3000));
  dir.write("b/x.zev", lines(3001));
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const char* e : {"hgl", "dxf", "ps"}) std::remove(dir.file(std::string("out/x.") + e).c_str());
    std::string want[2][3];
    for (int k = 0; k < 2; ++k) {
      TempDir one;
      auto r = zevtest::run({zevconv(), "-f", "hpgl,dxf,ps", "-t", dir.file("table.inf"), "-o", one.path(),
                             dir.file(k == 0 ? "a/x.zev" : "b/x.zev")},
                            dir.path());
      ASSERT_EQ(r.exit_code, 0) << r.err;
      want[k][0] = one.read("x.hgl");
      want[k][1] = one.read("x.dxf");
      want[k][2] = one.read("x.ps");
    }
    zevtest::Start quiet;
    quiet.cwd = dir.path();
    quiet.quiet = true;
    pid_t a = zevtest::start({zevconv(), "-j", "1", "-f", "hpgl,dxf,ps", "-t", dir.file("table.inf"), "-o",
                              dir.file("out"), dir.file("a/x.zev")},
                             quiet);
    pid_t b = zevtest::start({zevconv(), "-j", "1", "-f", "hpgl,dxf,ps", "-t", dir.file("table.inf"), "-o",
                              dir.file("out"), dir.file("b/x.zev")},
                             quiet);
    const int ca = zevtest::wait_for(a, std::chrono::seconds(60)), cb = zevtest::wait_for(b, std::chrono::seconds(60));
    EXPECT_EQ((ca == 0) + (cb == 0), 1) << ca << " " << cb;
    const char* names[] = {"out/x.hgl", "out/x.dxf", "out/x.ps"};
    for (int i = 0; i < 3; ++i) {
      const std::string got = dir.read(names[i]);
      EXPECT_TRUE(got == want[0][i] || got == want[1][i]) << names[i];
      if (ca == 0) {
        EXPECT_TRUE(got == want[0][i]) << names[i];
      }
      if (cb == 0) {
        EXPECT_TRUE(got == want[1][i]) << names[i];
      }
    }
  }
}

// FOO.ZEV with its output FOO.HGL, and another drawing foo.zev in the same
// folder: foo.zev's output is foo.hgl, with or without --force, and FOO.HGL
// stays FOO.ZEV's.
TEST_F(ZevconvFaults, NamesThatDifferOnlyInCase) {
  dir.write("FOO.ZEV", lines(3));
  dir.write("foo.zev", lines(40));
  ASSERT_EQ(finish(start(dir, {"-f", "hpgl", "-t", "table.inf", "FOO.ZEV"})), 0) << err();
  const std::string upper = dir.read("FOO.HGL");
  for (const char* force : {"", "--force"}) {
    SCOPED_TRACE(*force ? "--force" : "without --force");
    std::remove(dir.file("foo.hgl").c_str());
    std::vector<std::string> args{"-f", "hpgl", "-t", "table.inf", "foo.zev"};
    if (*force) args.insert(args.begin(), force);
    EXPECT_EQ(finish(start(dir, args)), 0) << err();
    EXPECT_EQ(dir.read("FOO.HGL"), upper);
    EXPECT_GT(dir.read("foo.hgl").size(), upper.size());
  }
  // Both at once: each its own.
  EXPECT_EQ(finish(start(dir, {"--force", "-f", "hpgl", "-t", "table.inf", "FOO.ZEV", "foo.zev"})), 0) << err();
  EXPECT_EQ(dir.read("FOO.HGL"), upper);
  EXPECT_GT(dir.read("foo.hgl").size(), upper.size());
}

// An emulated disk of 300,000 free bytes and three drawings whose DXF takes
// 174,493 bytes each: one child after another or all at once, together
// they store no more than the disk holds, and what did not fit is reported.
// One after another, the first fits; at once they may share the bytes out
// so that none does.
TEST_F(ZevconvFaults, ThreeDrawingsOnA300000ByteDisk) {
  for (const char* name : {"a.zev", "b.zev", "c.zev"}) dir.write(name, lines(2000));
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    TempDir disk;
    auto r = zevtest::run(
        {zevconv(), "-j", jobs, "-f", "dxf", "-t", "table.inf", "-o", disk.path(), "a.zev", "b.zev", "c.zev"},
        dir.path(), "", {{"ZEVANORT_DRIVES", "C=/;E=" + disk.path() + ":1000000:300000"}});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    uint64_t stored = 0;
    size_t outputs = 0;
    for (const auto& e : std::filesystem::directory_iterator(disk.path())) {
      if (e.path().filename() == ".zevanort-frei") continue;
      stored += e.file_size();
      ++outputs;
      EXPECT_EQ(e.file_size(), 174493u) << e.path();
    }
    EXPECT_EQ(outputs, std::string(jobs) == "1" ? 1u : outputs <= 1 ? outputs : 1u);
    EXPECT_LE(stored, 300000u);
    EXPECT_EQ(count(r.err, "DXF nicht geschrieben: Schreibfehler, DOS-Fehler 39: Datenträger voll"), 3 - outputs)
        << r.err;
  }
}

// Many drawings under a small limit of open descriptors (128): the run holds
// nothing for the outputs it has put in place, so every one is written.
TEST_F(ZevconvFaults, ManyDrawingsUnderASmallDescriptorLimit) {
  std::vector<std::string> args = {"/usr/bin/prlimit", "--nofile=128", zevconv(), "-j", "2", "-q", "-t", "table.inf"};
  for (int i = 0; i < 300; ++i) {
    const std::string name = "d" + std::to_string(i) + ".zev";
    dir.write(name, lines(2));
    args.push_back(name);
  }
  auto r = zevtest::run(args, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 2000);
  EXPECT_EQ(files_in(dir.path()).size(), 1u + 300 * 6);
}

}  // namespace
