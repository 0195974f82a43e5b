// The window backend under Xvfb, driven with xdotool: keys arrive as PC
// codes, the pointer in framebuffer pixels, an idle program waits without
// spinning, and closing the window ends the program with exit code 0.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/progtest.h"
#include "support/xdisplay.h"
#include "ui/uitest.h"

namespace {

const std::string kProbe = GRAPHPROBE;

// Reads what the child wrote until `want` appears or the time is up.
bool read_until(int fd, std::string* got, const std::string& want, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got->find(want) == std::string::npos) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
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

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zevtest::have("Xvfb") || !zevtest::have("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed";
    ASSERT_TRUE(xvfb_.start("1280x1024x24", 10000)) << "Xvfb did not start";
    display_ = xvfb_.display();
  }
  void TearDown() override {
    if (probe_ > 0) {
      kill(probe_, SIGKILL);
      waitpid(probe_, nullptr, 0);
    }
  }
  // Starts the probe in a mode on the display, in the window backend
  // whatever the test's settings say, standard input on /dev/null; *out
  // reads its standard output, *err its error output (else /dev/null).
  bool start_probe(const std::string& mode, int* out, const std::string& cwd = "", int* err = nullptr,
                   const std::string& audio = "") {
    int o[2], e[2] = {-1, -1};
    if (pipe(o) != 0 || (err && pipe(e) != 0)) return false;
    zevtest::Start how;
    how.cwd = cwd;
    how.out = o[1];
    how.err = e[1];
    how.quiet = true;
    how.env = {{"DISPLAY", display_},     {"ZEVANORT_VIDEO", ""},  {"ZEVANORT_MOUSE", ""},
               {"ZEVANORT_GRAPHICS", ""}, {"SDL_VIDEODRIVER", ""}, {"SDL_AUDIODRIVER", audio}};
    probe_ = zevtest::start({kProbe, mode}, how);
    close(o[1]);
    *out = o[0];
    if (err) close(e[1]), *err = e[0];
    return probe_ > 0;
  }
  std::string xdotool(const std::string& args) { return zevtest::xdotool(display_, args); }
  // The probe's window: its id and the whole factor it is scaled by.
  std::string find_window(int* factor) {
    std::string id = zevtest::find_window(display_, "graphprobe", 10, false);
    if (id.empty()) return "";
    zevtest::Geometry g = zevtest::window_geometry(display_, id);
    if (g.w <= 0) return "";
    *factor = g.w / 640;
    return id;
  }
  // What the window shows, scaled back to framebuffer pixels.
  bool grab(const std::string& window, int factor, uitest::Image* img) {
    zevtest::Geometry g = zevtest::window_geometry(display_, window);
    std::string png = dir_.file("grab.png");
    return g.ok() && zevtest::grab(display_, g, png, factor) && uitest::read_png(png, img);
  }
  // The colour of a pixel of a grab, as "rrggbb".
  static std::string at(const uitest::Image& img, int x, int y) {
    char s[8];
    const uint8_t* p = &img.rgb[(static_cast<size_t>(y) * img.w + x) * 3];
    std::snprintf(s, sizeof s, "%02x%02x%02x", p[0], p[1], p[2]);
    return s;
  }
  // The temporary screen files in the folder.
  std::string fen_files() { return zevtest::capture("cd " + dir_.path() + " && ls fen*.tmp 2>/dev/null"); }

  zevtest::Xvfb xvfb_;
  pid_t probe_ = -1;
  std::string display_;
  zevtest::TempDir dir_;
};

TEST_F(Window, KeysPointerIdleAndClose) {
  int out = -1;
  ASSERT_TRUE(start_probe("echo", &out));
  std::string got;
  ASSERT_TRUE(read_until(out, &got, "mouse ")) << got;

  // The window carries the program's name and a whole multiple of its size.
  std::string w = zevtest::find_window(display_, "graphprobe", 10, false);
  ASSERT_FALSE(w.empty());
  zevtest::Geometry g = zevtest::window_geometry(display_, w);
  ASSERT_TRUE(g.ok()) << "no geometry of window " << w;
  int factor = g.w / 640;
  EXPECT_GE(factor, 1);
  EXPECT_EQ(g.w, 640 * factor);
  EXPECT_EQ(g.h, 480 * factor);

  // Waiting costs next to nothing.
  double percent = zevtest::idle_cpu_percent(probe_, std::chrono::seconds(3), zevtest::CpuTime::schedstat,
                                             "idle processor share of the waiting window");
  EXPECT_LT(percent, 1.0) << "the idle loop spins";

  xdotool("key --window " + w + " a Up Home ctrl+c Return BackSpace Tab Escape");
  ASSERT_TRUE(read_until(out, &got, "key 27")) << got;
  std::string keys = std::regex_replace(got.substr(got.find("key ")), std::regex(" at [0-9]+"), "");
  EXPECT_EQ(keys.substr(0, keys.find("key 27") + 7),
            "key 97\nkey 0\nkey 72\nkey 0\nkey 71\nkey 3\nkey 13\nkey 8\nkey 9\nkey 27\n");
  waitpid(probe_, nullptr, 0);
  probe_ = -1;

  // Text input: umlauts in CP437; the pointer in framebuffer pixels; a click
  // whose release comes before the next poll is still seen pressed.
  close(out);
  got.clear();
  ASSERT_TRUE(start_probe("echo", &out));
  ASSERT_TRUE(read_until(out, &got, "mouse ")) << got;
  w = zevtest::find_window(display_, "graphprobe", 10, false);
  // xdotool maps a character missing from the keyboard map onto a spare key
  // first, and such a key can be lost on the way while the window has not
  // seen the new map yet (more so on a busy machine): each character is
  // typed again until it arrives.
  for (const auto& [ch, code] : {std::pair<std::string, std::string>{"ä", "key 132"}, {"ß", "key 225"}}) {
    bool arrived = false;
    for (int i = 0; i < 5 && !arrived; ++i) {
      xdotool("type --window " + w + " '" + ch + "'");
      arrived = read_until(out, &got, code, 2000);
    }
    ASSERT_TRUE(arrived) << ch << " never arrived: " << got;
  }
  xdotool("mousemove --window " + w + " " + std::to_string(100 * factor + factor / 2) + " " +
          std::to_string(60 * factor) + " click 1");
  ASSERT_TRUE(read_until(out, &got, "mouse 100 60 0")) << got;
  EXPECT_NE(got.find("mouse 100 60 1"), std::string::npos) << got;

  // Closing the window ends the program at once, exit code 0, exit chain run.
  ASSERT_TRUE(zevtest::send_close(display_, std::stoul(w)));
  read_until(out, &got, "exit chain");
  int status = -1;
  waitpid(probe_, &status, 0);
  probe_ = -1;
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(got.find("exit chain"), std::string::npos);
  EXPECT_EQ(got.find("end\n"), std::string::npos) << "the program did not get to its own end";
  close(out);
}

// What was drawn shows within a frame while the program computes and polls
// nothing; a window uncovered meanwhile is painted again at once.
TEST_F(Window, FrameShownWhileTheProgramComputesAndAfterExpose) {
  int out = -1;
  ASSERT_TRUE(start_probe("compute", &out));
  std::string got;
  ASSERT_TRUE(read_until(out, &got, "drawn\n")) << got;
  int factor = 1;
  std::string w = find_window(&factor);
  ASSERT_FALSE(w.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  uitest::Image img;
  ASSERT_TRUE(grab(w, factor, &img));
  EXPECT_EQ(at(img, 0, 0), "0000aa");
  EXPECT_EQ(at(img, 50, 50), "aaaaaa");
  xdotool("windowunmap --sync " + w);
  xdotool("windowmap --sync " + w);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(grab(w, factor, &img));
  EXPECT_EQ(at(img, 0, 0), "0000aa");
  EXPECT_EQ(at(img, 50, 50), "aaaaaa");
  EXPECT_EQ(got.find("done"), std::string::npos) << "the grabs came after the work";
  ASSERT_TRUE(read_until(out, &got, "done\n", 10000)) << got;
  close(out);
}

// A click made while the program waits is reported where it happened,
// pressed and then released, before the pointer as it is now.
TEST_F(Window, ClickDuringADelayIsReportedWhereItHappened) {
  int out = -1;
  ASSERT_TRUE(start_probe("delayclick", &out));
  std::string got;
  ASSERT_TRUE(read_until(out, &got, "ready\n")) << got;
  int f = 1;
  std::string w = find_window(&f);
  ASSERT_FALSE(w.empty());
  xdotool("mousemove --window " + w + " " + std::to_string(100 * f) + " " + std::to_string(50 * f) +
          " click 1 mousemove --window " + w + " " + std::to_string(300 * f) + " " + std::to_string(200 * f));
  ASSERT_TRUE(read_until(out, &got, "exit chain")) << got;
  EXPECT_EQ(got, "ready\nmouse 100 50 1\nmouse 100 50 0\nmouse 300 200 0\nexit chain\n");
  close(out);
}

// A saved screen area kept in a temporary file is erased however the
// program is ended: by a signal or by closing its window.
TEST_F(Window, SignalsAndCloseEraseTheTemporaryScreenFile) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, 0}) {
    int out = -1;
    ASSERT_TRUE(start_probe("hold", &out, dir_.path()));
    std::string got;
    ASSERT_TRUE(read_until(out, &got, "mouse ")) << got;
    EXPECT_EQ(got.rfind("held fen", 0), 0u) << got;
    EXPECT_NE(fen_files(), "");
    if (sig) {
      kill(probe_, sig);
    } else {
      int f = 1;
      ASSERT_TRUE(zevtest::send_close(display_, std::stoul(find_window(&f))));
    }
    read_until(out, &got, "exit chain");
    int status = -1;
    waitpid(probe_, &status, 0);
    probe_ = -1;
    if (sig) EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << ": " << status;
    else EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(got.find("exit chain"), std::string::npos) << sig;
    EXPECT_EQ(fen_files(), "") << sig;
    close(out);
  }
}

// Console text reaches the window (the picture the headless screen shows),
// the wait ends on Enter in the window, and the screen comes back.
TEST_F(Window, ConsoleTextShownInTheWindowUntilEnter) {
  int out = -1;
  ASSERT_TRUE(start_probe("report", &out));
  std::string got;
  ASSERT_TRUE(read_until(out, &got, "IOResult = 2\a\n")) << got;
  int f = 1;
  std::string w = find_window(&f);
  ASSERT_FALSE(w.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  uitest::Image img;
  ASSERT_TRUE(grab(w, f, &img));
  EXPECT_EQ(uitest::compare_golden(dir_.file("grab.png"), "platform", "console_text.png"), "");
  xdotool("key --window " + w + " x Return");
  ASSERT_TRUE(read_until(out, &got, "after\n")) << got;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(grab(w, f, &img));
  EXPECT_EQ(at(img, 1, 1), "0000aa") << "the text is gone";
  EXPECT_EQ(at(img, 100, 12), "aaaaaa");
  xdotool("key --window " + w + " Escape");
  ASSERT_TRUE(read_until(out, &got, "key 27\n")) << got;
  close(out);
}

// The bell is character 7 on standard output and a tone where there is
// sound: without a sound device (as here) and with SDL's dummy device alike,
// it fails nothing and holds nothing up.
TEST_F(Window, BellWithoutSoundIsSilentAndHarmless) {
  for (const char* audio : {"", "dummy"}) {
    int out = -1, err = -1;
    ASSERT_TRUE(start_probe("bell", &out, "", &err, audio));
    std::string got;
    ASSERT_TRUE(read_until(out, &got, "mouse ")) << got;
    EXPECT_EQ(got.rfind("\a\a\arang\n", 0), 0u) << got;
    int f = 1;
    std::string w = find_window(&f);
    xdotool("key --window " + w + " Escape");
    ASSERT_TRUE(read_until(out, &got, "exit chain")) << audio;
    int status = -1;
    waitpid(probe_, &status, 0);
    probe_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << audio;
    std::string errors;
    read_until(err, &errors, "\x01", 200);
    EXPECT_EQ(errors, "") << audio;
    close(out);
    close(err);
  }
}

}  // namespace
