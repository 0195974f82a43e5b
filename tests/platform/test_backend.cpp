// The backends as a program sees them: graphprobe run as a child process
// under the headless script, without graphics, without a mouse driver.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <regex>
#include <string>

#include "support/progtest.h"
#include "ui/uitest.h"

namespace {

using zevtest::run;
using zevtest::TempDir;

const std::string kProbe = GRAPHPROBE;

std::map<std::string, std::string> headless(const std::string& script = "") {
  return {
      {"ZEVANORT_VIDEO", "headless"}, {"ZEVANORT_SCRIPT", script}, {"ZEVANORT_MOUSE", ""}, {"ZEVANORT_GRAPHICS", ""}};
}

// Runs the probe's echo loop on a script and answers its standard output.
zevtest::RunResult echo(const TempDir& dir, const std::string& script, std::map<std::string, std::string> extra = {}) {
  dir.write("script.txt", script);
  auto env = headless(dir.file("script.txt"));
  for (auto& [k, v] : extra) env[k] = v;
  return run({kProbe, "echo"}, dir.path(), "", env);
}

TEST(Headless, KeysAndMouseArriveAsTheProgramPolls) {
  TempDir dir;
  auto r = echo(dir,
                "# keys by name, by character and typed\n"
                "key Enter\nkey Tab\nkey Backspace\nkey CtrlC\nkey Up\nkey PgDn\nkey Del\n"
                "key a\nkey \xC3\xA4\n"
                "type Gr\xC3\xB6\xC3\x9F"
                "e\n"
                "click 50 30\n"
                "move 639 0\n"
                "press left right\n"
                "release\n"
                "wait 500\n"
                "key Esc\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Keys as the PC gives them: extended keys as 0 and the scan code; umlauts
  // and sharp s in CP437. A click is seen pressed, then released; both
  // buttons at once give 3.
  std::string events = std::regex_replace(r.out, std::regex(" at [0-9]+"), "");
  EXPECT_EQ(events,
            "ready 1\nkey 13\nmouse 320 240 0\n"
            "key 9\nkey 8\nkey 3\nkey 0\nkey 72\nkey 0\nkey 81\nkey 0\nkey 83\nkey 97\nkey 132\n"
            "key 71\nkey 114\nkey 148\nkey 225\nkey 101\n"
            "mouse 50 30 1\nmouse 50 30 0\nmouse 639 0 0\nmouse 639 0 3\nmouse 639 0 0\n"
            "key 27\nend\nexit chain\n");
  // The wait passes in virtual time: Esc comes 500 ms after the release.
  size_t release_at = r.out.find("mouse 639 0 0\n", r.out.find("mouse 639 0 3"));
  std::string rest = r.out.substr(release_at);
  unsigned at = 0;
  ASSERT_EQ(std::sscanf(rest.c_str(), "mouse 639 0 0\nkey 27 at %u", &at), 1) << rest;
  EXPECT_GE(at, 500u);
  EXPECT_LT(at, 540u);
}

// The later mouse driver's wheel, reported in BH once function 11h asked for
// it (negative turned up), the middle button (4), the pointer put by the
// program (function 4, no input of the script), the shift keys held, and
// the function keys by name. A count beyond a signed byte comes over the
// next reads.
TEST(Headless, WheelMiddleButtonPointerAndShiftKeys) {
  TempDir dir;
  dir.write("script.txt",
            "wheel 2\nwheel -1\nkey p\nhold shift\nkey Left\nhold ctrl alt\nkey F2\nhold none\nkey F10\n"
            "press middle\nrelease\nwheel 300\nmove 101 50\nmove 102 50\nkey Esc\n");
  auto r = run({kProbe, "wheel"}, dir.path(), "", headless(dir.file("script.txt")));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "wheel 574D 1\nmouse 320 240 0 -2\nmouse 320 240 0 1\nkey 112 shift 0\nmouse 100 50 0 0\n"
            "key 0 shift 2\nkey 75 shift 2\nkey 0 shift 12\nkey 60 shift 12\nkey 0 shift 0\nkey 68 shift 0\n"
            "mouse 100 50 4 0\nmouse 100 50 0 0\nmouse 100 50 0 -127\nmouse 101 50 0 -127\nmouse 102 50 0 -46\n"
            "key 27 shift 0\nexit chain\n");
}

// A folder as the script: each program reads <folder>/<its name>.txt, and a
// program without one gets no input.
TEST(Headless, AFolderGivesEachProgramItsOwnScript) {
  TempDir dir;
  dir.write("graphprobe.txt", "key x\nkey Esc\n");
  dir.write("other.txt", "key y\nkey Esc\n");
  auto r = run({kProbe, "echo"}, dir.path(), "", headless(dir.path()));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("key 120"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("key 121"), std::string::npos) << r.out;
  TempDir empty;
  r = run({kProbe, "echo"}, empty.path(), "", headless(empty.path()), 20);
  EXPECT_EQ(r.exit_code, 124) << r.err;
}

std::string pillow(const std::string& png, const std::string& points);

// A line that is not right is refused whole, with a message naming it:
// nothing of it happens.
TEST(Headless, BadScriptLinesAreRefusedWhole) {
  struct Case {
    const char* line;
    const char* said;  // part of the message
  };
  const Case cases[] = {
      {"\xEF\xBB\xBFkey a", "BOM"},
      {"jump 3", "unbekannter Befehl"},
      {"key Banana", "unbekannte Taste"},
      {"key Enter Esc", "genau eine Taste"},
      {"click 1", "zwei Zahlen"},
      {"move 700 -5", "außerhalb des Bildschirms"},
      {"click 10 480", "außerhalb des Bildschirms"},
      {"move -1 0", "außerhalb des Bildschirms"},
      {"press left thumb", "press braucht"},
      {"press left right left", "press braucht"},
      {"release now", "nichts weiter"},
      {"wait 10 20", "wait braucht"},
      {"shot a.png b.png", "ohne Leerzeichen"},
  };
  std::string script;
  for (const Case& c : cases) script += std::string(c.line) + "\n";
  TempDir dir;
  auto r = echo(dir, script + "key x\nkey Esc\n");
  EXPECT_EQ(r.exit_code, 0);
  // Only the two good keys arrive; the pointer never moved.
  EXPECT_EQ(std::regex_replace(r.out, std::regex(" at [0-9]+"), ""),
            "ready 1\nkey 120\nmouse 320 240 0\nkey 27\nend\nexit chain\n");
  EXPECT_FALSE(dir.exists("a.png"));
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string head = "Zeile " + std::to_string(i + 1) + ": ";
    size_t at = r.err.find(head);
    ASSERT_NE(at, std::string::npos) << cases[i].line << "\n" << r.err;
    std::string message = r.err.substr(at, r.err.find('\n', at) - at);
    EXPECT_NE(message.find(cases[i].said), std::string::npos) << message;
  }
  EXPECT_EQ(r.err.find("Zeile " + std::to_string(std::size(cases) + 1) + ":"), std::string::npos) << r.err;
}

// Console text while graphics are on: on standard output as always, and on
// the screen from the top left until the wait for Enter ends; then the
// screen comes back as it was. The keys before Enter are the wait's.
TEST(Headless, ConsoleTextIsShownOnTheScreenUntilEnter) {
  TempDir dir;
  dir.write("script.txt", "shot before.png\nkey x\nshot text.png\nkey Up\nkey Enter\nshot after.png\nkey Esc\n");
  auto r = run({kProbe, "report"}, dir.path(), "", headless(dir.file("script.txt")));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Reset von zev.TMP von Kelin meldet Fehler:\nIOResult = 2\a\nafter\nkey 27\nexit chain\n");
  EXPECT_EQ(r.err, "");
  // White on black 8 x 8 cells at the top left, two lines; the bell after
  // "IOResult = 2" leaves the grey panel under it; a grey line under them
  // tells how to go on while the wait lasts; beside and below the lines the
  // picture stays.
  EXPECT_EQ(pillow(dir.file("text.png"), "44,4 1,1 100,12 12,16 0,16 12,24 340,4 335,15"),
            "640 480 000000 ffffff aaaaaa 000000 aaaaaa aaaaaa 0000aa 0000aa\n");
  EXPECT_EQ(uitest::compare_golden(dir.file("text.png"), "platform", "console_text.png"), "");
  EXPECT_EQ(dir.read("before.png"), dir.read("after.png"));

  // More lines than rows: the screen scrolls up as a text screen does, and
  // comes back whole.
  r = run({kProbe, "report", "many"}, dir.path(), "", headless(dir.file("script.txt")));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(uitest::compare_golden(dir.file("text.png"), "platform", "console_scrolled.png"), "");
  EXPECT_EQ(dir.read("before.png"), dir.read("after.png"));

  // Nobody to answer (the script read to its end, no input): the wait ends
  // at once instead of hanging.
  dir.write("script.txt", "key x\n");
  r = run({kProbe, "report"}, dir.path(), "", headless(dir.file("script.txt")));
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_NE(r.out.find("\nafter\n"), std::string::npos) << r.out;
  // An input line answers as Enter does.
  r = run({kProbe, "report"}, dir.path(), "\n", headless(dir.file("script.txt")));
  EXPECT_NE(r.out.find("\nafter\n"), std::string::npos) << r.out;
}

// A temporary screen file goes however the program ends: at the end of the
// script, and when a signal comes while the program computes and polls
// nothing (it is then ended where it stands, two seconds later).
// The run-time error stop in a window waits for Enter, so that the user
// reads its line before the window goes; nobody to answer ends it at once.
TEST(Headless, RunTimeErrorIsReadInTheWindowBeforeItEnds) {
  TempDir dir;
  dir.write("script.txt", "shot err.png\nkey Enter\n");
  auto r = run({kProbe, "runerror"}, dir.path(), "", headless(dir.file("script.txt")));
  EXPECT_EQ(r.exit_code, 101) << r.err;
  EXPECT_EQ(r.out, "Runtime error 101 at Write(x)\nexit chain\n");
  ASSERT_TRUE(dir.exists("err.png"));
  EXPECT_EQ(pillow(dir.file("err.png"), "1,1 340,4"), "640 480 ffffff 0000aa\n");
  r = run({kProbe, "runerror"}, dir.path(), "", headless(), 20);
  EXPECT_EQ(r.exit_code, 101) << r.err;
}

TEST(Headless, TemporaryScreenFileGoesOnEveryWayOut) {
  TempDir dir;
  auto fen_files = [&] {
    auto r = run({"/bin/sh", "-c", "ls fen*.tmp 2>/dev/null"}, dir.path());
    return r.out;
  };
  auto r = run({kProbe, "hold"}, dir.path(), "", headless());
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_EQ(r.out.rfind("held fen", 0), 0u) << r.out;
  EXPECT_EQ(fen_files(), "");

  zevtest::Start how;
  how.cwd = dir.path();
  how.env = {{"ZEVANORT_VIDEO", "headless"}, {"ZEVANORT_TRACE", dir.file("trace.log")}};
  how.quiet = true;
  pid_t pid = zevtest::start({kProbe, "hold", "compute"}, how);
  for (int i = 0; i < 100 && fen_files().empty(); ++i) usleep(20000);
  ASSERT_NE(fen_files(), "") << "the probe holds no file";
  auto t0 = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_LT(waited, std::chrono::seconds(5)) << "ended where it stood, not after its work";
  EXPECT_EQ(fen_files(), "");
  // The trace tells how it ended, from the signal handler.
  const std::string trace = dir.read("trace.log");
  const std::string end = "graphprobe " + std::to_string(pid) + " end signal 15\n";
  EXPECT_TRUE(trace.size() > end.size() && trace.compare(trace.size() - end.size(), end.size(), end) == 0) << trace;
}

// Pillow reads the shot; the pointer is never in it.
std::string pillow(const std::string& png, const std::string& points) {
  TempDir dir;
  auto r = run({"/usr/bin/python3", "-c",
                "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                "print(im.size[0], im.size[1], *['%02x%02x%02x' % im.getpixel(tuple(map(int, p.split(','))))"
                " for p in sys.argv[2].split()])",
                png, points},
               dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST(Headless, ShotWritesAPngOfTheFramebuffer) {
  TempDir dir;
  auto r = echo(dir, "move 300 300\nshot screen.png\nshot " + dir.file("abs.png") + "\nkey Esc\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(dir.exists("screen.png")) << "a relative name is relative to the working directory";
  ASSERT_TRUE(dir.exists("abs.png"));
  // Blue screen, grey panel at (10, 10)-(109, 59), red text; the pointer at
  // (300, 300) is shown but not captured.
  EXPECT_EQ(pillow(dir.file("screen.png"), "0,0 10,10 109,59 110,60 300,300 301,305"),
            "640 480 0000aa aaaaaa aaaaaa 0000aa 0000aa 0000aa\n");
  EXPECT_EQ(dir.read("screen.png"), dir.read("abs.png"));

  r = echo(dir, "shot ega.png\nkey Esc\n", {{"ZEVANORT_GRAPHICS", "ega"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(pillow(dir.file("ega.png"), "639,349"), "640 350 0000aa\n");

  r = echo(dir, "shot no/such/dir/x.png\nkey Esc\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("x.png"), std::string::npos) << r.err;
}

TEST(Headless, ProgramStillWaitingAVirtualMinuteAfterTheScriptEndsExits124) {
  TempDir dir;
  auto t0 = std::chrono::steady_clock::now();
  auto r = echo(dir, "key a\n");
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_NE(r.out.find("key 97"), std::string::npos);
  EXPECT_NE(r.out.find("exit chain"), std::string::npos) << "exit handlers run";
  EXPECT_NE(r.err.find("Eingabeskript ist zu Ende"), std::string::npos) << r.err;

  // No script at all; and a long delay first, which costs no real time.
  r = run({kProbe, "echo"}, dir.path(), "", headless());
  EXPECT_EQ(r.exit_code, 124);
  r = run({kProbe, "delay"}, dir.path(), "", headless());
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_NE(r.out.find("waited 600000"), std::string::npos) << r.out;
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}

// A key the program never reads holds up the script; the run ends instead of
// hanging.
TEST(Headless, ScriptInputLeftUnreadForAVirtualMinuteExits124) {
  TempDir dir;
  dir.write("script.txt", "key x\nclick 10 10\n");
  auto r = run({kProbe, "press"}, dir.path(), "", headless(dir.file("script.txt")), 20);
  EXPECT_EQ(r.exit_code, 124);
  EXPECT_EQ(r.out, "exit chain\n");
  EXPECT_NE(r.err.find("Zeile 1: key x"), std::string::npos) << r.err;
  // Once the press comes in time, it is seen.
  dir.write("script.txt", "click 10 10\n");
  r = run({kProbe, "press"}, dir.path(), "", headless(dir.file("script.txt")), 20);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "pressed\nexit chain\n");
}

TEST(Graphics, DrawingBeforeTheStartEndsWithTheLibraryReport) {
  TempDir dir;
  auto r = run({kProbe, "noinit"}, dir.path(), "", headless());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "drawing\nBGI Error: Graphics not initialized (use InitGraph)\nexit chain\n");
}

TEST(Graphics, NoDisplayIsNoAdapter) {
  TempDir dir;
  auto r = run({kProbe, "start"}, dir.path(), "",
               {{"ZEVANORT_VIDEO", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "start -2 Graphics hardware not detected\nexit chain\n");
  r = run({kProbe, "start"}, dir.path(), "", {{"ZEVANORT_VIDEO", "vesa"}});
  EXPECT_EQ(r.out, "start -2 Graphics hardware not detected\nexit chain\n");
}

TEST(Mouse, DriverAnswersTheResetUnlessSwitchedOff) {
  TempDir dir;
  // The driver is there from program start, before graphics.
  auto r = run({kProbe, "mouse"}, dir.path(), "", {{"ZEVANORT_MOUSE", ""}});
  EXPECT_EQ(r.out, "reset FFFF 3\nexit chain\n");
  r = run({kProbe, "mouse"}, dir.path(), "", {{"ZEVANORT_MOUSE", "off"}});
  EXPECT_EQ(r.out, "reset 0000 0\nexit chain\n");
  // Without a driver the script's mouse commands pass unseen and keys still come.
  r = echo(dir, "click 5 5\nkey Esc\n", {{"ZEVANORT_MOUSE", "off"}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.substr(0, 8), "ready 0\n");
  EXPECT_EQ(r.out.find("mouse"), std::string::npos);
  EXPECT_NE(r.out.find("key 27"), std::string::npos);
}

}  // namespace
