// oeffnen in a real SDL window on a virtual X display, driven by xdotool:
// the question answered with Tab and Enter, the open dialog idle in its
// name field (its processor share measured), a name typed and Enter; the
// line in oef.inf tells that the keys of the window reached the dialog.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/progtest.h"

namespace {

using namespace std::chrono_literals;

bool have(const char* tool) {
  return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t start(const std::vector<std::string>& argv, const std::string& cwd,
            const std::vector<std::pair<std::string, std::string>>& env) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    for (auto& [k, v] : env) {
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execvp(a[0], a.data());
    _exit(127);
  }
  return pid;
}

std::string capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

int wait_for(pid_t pid, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < until);
  return -1;
}

TEST(OeffnenWindow, OpenDialogIdlesAndTakesTheWindowsKeys) {
  ASSERT_TRUE(have("Xvfb") && have("xdotool")) << "Xvfb and xdotool are needed (scripts/deps.sh --test)";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t xvfb = start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten",
                      "tcp"},
                     "", {});
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = ":" + number, x = "DISPLAY=" + display + " ";

  zevtest::TempDir tmp;
  char buf[PATH_MAX];
  const std::string root = ::realpath(tmp.path().c_str(), buf);
  ::mkdir((root + "/prog").c_str(), 0777);
  ::mkdir((root + "/ziel").c_str(), 0777);
  for (const char* f : {"oeffnen", "ZEVANORT.box", "datei.box"}) {
    ASSERT_TRUE(zevtest::file_exists(zevtest::progdir() + "/" + f)) << f;
    zevtest::write_file(root + "/prog/" + f, zevtest::read_file(zevtest::progdir() + "/" + f));
  }
  ::chmod((root + "/prog/oeffnen").c_str(), 0755);
  zevtest::write_file(root + "/prog/start.inf", "1\r\n");
  zevtest::write_file(root + "/prog/verz.inf", "C:\\ZIEL\r\nC:\\PROG\r\n");
  zevtest::write_file(root + "/ziel/HAUS.ZEV", "x");

  pid_t prog = start({root + "/prog/oeffnen"}, root + "/prog",
                     {{"DISPLAY", display}, {"ZEVANORT_VIDEO", ""}, {"ZEVANORT_SCRIPT", ""}, {"ZEVANORT_MOUSE", ""},
                      {"ZEVANORT_GRAPHICS", ""}, {"ZEVANORT_DRIVES", "C=" + root}});
  std::string window = capture(x + "timeout 20 xdotool search --sync --onlyvisible --name '^oeffnen$' | head -1");
  EXPECT_FALSE(window.empty()) << "no window titled oeffnen";
  if (!window.empty()) {
    std::this_thread::sleep_for(1s);
    capture(x + "timeout 10 xdotool windowfocus --sync " + window + " 2>&1");
    // Tab moves the focus to "Öffnen", Enter chooses it.
    capture(x + "timeout 10 xdotool key --delay 300 Tab Return 2>&1");

    // The dialog waits in its name field, the cursor blinking.
    std::this_thread::sleep_for(2s);
    long t0 = cpu_ticks(prog);
    auto w0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(5s);
    long t1 = cpu_ticks(prog);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    double percent = 100.0 * (t1 - t0) / sysconf(_SC_CLK_TCK) / seconds;
    std::printf("idle processor share of the open dialog: %.2f %% of one core\n", percent);
    RecordProperty("idle_cpu_percent", std::to_string(percent));
    EXPECT_LT(percent, 10.0) << "the waiting dialog spins";

    for (int i = 0; i < 5; ++i) capture(x + "timeout 10 xdotool key --delay 100 Delete 2>&1");
    capture(x + "timeout 10 xdotool type --delay 150 haus 2>&1");
    capture(x + "timeout 10 xdotool key --delay 300 Return 2>&1");
  }
  int code = wait_for(prog, 15s);
  if (code == -1) kill(prog, SIGKILL), waitpid(prog, nullptr, 0);
  EXPECT_EQ(code, 0) << "oeffnen did not end on the keys";
  EXPECT_EQ(zevtest::read_file(root + "/prog/oef.inf"), "C:\\ZIEL\\HAUS.ZEV\r\n");

  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
}

}  // namespace
