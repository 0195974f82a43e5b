// The window backend under Xvfb, driven with xdotool: keys arrive as PC
// codes, the pointer in framebuffer pixels, an idle program waits without
// spinning, and closing the window ends the program with exit code 0.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/progtest.h"

namespace {

const std::string kProbe = GRAPHPROBE;

pid_t spawn(const std::vector<std::string>& argv, int out_fd, const std::string& display) {
  pid_t pid = fork();
  if (pid == 0) {
    if (out_fd >= 0) dup2(out_fd, 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    if (out_fd < 0) dup2(null, 1);
    dup2(null, 2);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    unsetenv("ZEVANORT_VIDEO");
    unsetenv("ZEVANORT_MOUSE");
    unsetenv("ZEVANORT_GRAPHICS");
    unsetenv("SDL_VIDEODRIVER");
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execv(a[0], a.data());
    _exit(127);
  }
  return pid;
}

// Reads what the child wrote until `want` appears or the time is up.
bool read_until(int fd, std::string* got, const std::string& want, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got->find(want) == std::string::npos) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return got->find(want) != std::string::npos;
    got->append(buf, static_cast<size_t>(n));
  }
  return true;
}

std::string shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = s.rfind(')');
  std::vector<std::string> f;
  for (size_t p = close + 2; p < s.size();) {
    size_t e = s.find(' ', p);
    f.push_back(s.substr(p, e - p));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return f.size() > 12 ? std::stol(f[11]) + std::stol(f[12]) : -1;  // utime + stime
}

}  // namespace

// xclose.cpp: what a window manager sends when the user closes a window.
bool send_close(const std::string& display, unsigned long window);

namespace {

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
      GTEST_SKIP() << "Xvfb and xdotool are needed";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0), dup2(null, 1), dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    ASSERT_TRUE(read_until(fds[0], &number, "\n", 10000)) << "Xvfb did not start";
    close(fds[0]);
    display_ = ":" + number.substr(0, number.find('\n'));
  }
  void TearDown() override {
    if (probe_ > 0) {
      kill(probe_, SIGKILL);
      waitpid(probe_, nullptr, 0);
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }
  std::string xdotool(const std::string& args) {
    return shell("DISPLAY=" + display_ + " timeout 10 /usr/bin/xdotool " + args + " 2>/dev/null");
  }

  pid_t xvfb_ = -1, probe_ = -1;
  std::string display_;
};

TEST_F(Window, KeysPointerIdleAndClose) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  probe_ = spawn({kProbe, "echo"}, out[1], display_);
  close(out[1]);
  std::string got;
  ASSERT_TRUE(read_until(out[0], &got, "mouse ")) << got;

  // The window carries the program's name and a whole multiple of its size.
  std::string id = xdotool("search --sync --name '^graphprobe$'");
  ASSERT_FALSE(id.empty());
  unsigned long window = std::stoul(id);
  std::smatch m;
  std::string geometry = xdotool("getwindowgeometry " + std::to_string(window));
  ASSERT_TRUE(std::regex_search(geometry, m, std::regex("Geometry: ([0-9]+)x([0-9]+)"))) << geometry;
  int factor = std::stoi(m[1]) / 640;
  EXPECT_GE(factor, 1);
  EXPECT_EQ(std::stoi(m[1]), 640 * factor);
  EXPECT_EQ(std::stoi(m[2]), 480 * factor);

  // Waiting costs next to nothing.
  long t0 = cpu_ticks(probe_);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  long t1 = cpu_ticks(probe_);
  double share = (t1 - t0) / (3.0 * sysconf(_SC_CLK_TCK));
  std::printf("idle processor share of the waiting window: %.1f%%\n", 100 * share);
  EXPECT_LT(share, 0.10) << "the idle loop spins";

  std::string w = std::to_string(window);
  xdotool("key --window " + w + " a Up Home ctrl+c Return BackSpace Tab Escape");
  ASSERT_TRUE(read_until(out[0], &got, "key 27")) << got;
  std::string keys = std::regex_replace(got.substr(got.find("key ")), std::regex(" at [0-9]+"), "");
  EXPECT_EQ(keys.substr(0, keys.find("key 27") + 7),
            "key 97\nkey 0\nkey 72\nkey 0\nkey 71\nkey 3\nkey 13\nkey 8\nkey 9\nkey 27\n");
  waitpid(probe_, nullptr, 0);
  probe_ = -1;

  // Text input: umlauts in CP437; the pointer in framebuffer pixels; a click
  // whose release comes before the next poll is still seen pressed.
  ASSERT_EQ(pipe(out), 0);
  got.clear();
  probe_ = spawn({kProbe, "echo"}, out[1], display_);
  close(out[1]);
  ASSERT_TRUE(read_until(out[0], &got, "mouse ")) << got;
  w = xdotool("search --sync --name '^graphprobe$'");
  w = w.substr(0, w.find('\n'));
  // xdotool maps a character missing from the keyboard map onto a spare key
  // first, and the first such key can be lost on the way: hence the leading ß.
  xdotool("type --window " + w + " 'ßäß'");
  ASSERT_TRUE(read_until(out[0], &got, "key 132")) << got;
  ASSERT_TRUE(read_until(out[0], &got, "key 225", 2000)) << got;
  xdotool("mousemove --window " + w + " " + std::to_string(100 * factor + factor / 2) + " " +
          std::to_string(60 * factor) + " click 1");
  ASSERT_TRUE(read_until(out[0], &got, "mouse 100 60 0")) << got;
  EXPECT_NE(got.find("mouse 100 60 1"), std::string::npos) << got;

  // Closing the window ends the program at once, exit code 0, exit chain run.
  ASSERT_TRUE(send_close(display_, std::stoul(w)));
  read_until(out[0], &got, "exit chain");
  int status = -1;
  waitpid(probe_, &status, 0);
  probe_ = -1;
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(got.find("exit chain"), std::string::npos);
  EXPECT_EQ(got.find("end\n"), std::string::npos) << "the program did not get to its own end";
  close(out[0]);
}

}  // namespace
