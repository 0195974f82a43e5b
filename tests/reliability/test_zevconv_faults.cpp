// zevconv where its surroundings work against it: a SIGCHLD it inherits as
// ignored, a drawing that goes away under it, output names the host cannot
// hold, a table.inf with a line no converter uses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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

}  // namespace
