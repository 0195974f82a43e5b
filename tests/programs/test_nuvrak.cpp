// nuvrak as a program: runs in a temporary program directory on emulated
// disks, with and without a mouse driver, under scripted input.
#include <gtest/gtest.h>

#include "support/progtest.h"
#include "ui/uitest.h"

namespace {

using zevtest::TempDir;

// Answers every box with Enter or Esc and photographs each one; a box that
// is not shown takes no photograph.
const char* const kScript =
    "wait 500\nshot b1.png\nkey Enter\nwait 500\nshot b2.png\nkey Esc\nwait 500\nshot b3.png\nkey Enter\n";

// Sets up the directory for one run: the program, its box file, the script and the environment.
// The caller writes start.inf first, since its content or absence decides whether nuvrak starts.
zevtest::RunResult run_nuvrak(const TempDir& dir, const std::string& drives, bool mouse,
                              const std::string& stdin_text = "") {
  dir.copy_from_progdir("nuvrak");
  dir.copy_from_progdir("ZEVANORT.box");
  dir.write("s.txt", kScript);
  std::string d = drives;
  // Replaces each %D by the directory: with /tmp/x, "D=%D:100000000:50000000" becomes
  // "D=/tmp/x:100000000:50000000". The search restarts at the front each time, so the path itself
  // must not contain %D.
  for (size_t p; (p = d.find("%D")) != std::string::npos;) d.replace(p, 2, dir.path());
  auto env = zevtest::headless_env(dir.file("s.txt"), d);
  env["ZEVANORT_MOUSE"] = mouse ? "" : "off";
  return zevtest::run({dir.file("nuvrak")}, dir.path(), stdin_text, env);
}

struct Case {
  const char* name;
  std::string drives;  // %D: the program directory
  bool mouse;
  // The line expected in sp.inf, without its CR LF.
  std::string answer;
  // Empty means that no box may appear.
  std::vector<std::string> boxes;  // golden pictures of the boxes, in order
};

TEST(Nuvrak, AnswersAndExplainsAStop) {
  const std::string floppy = ":1457664:1000000";
  // The second number of a drive is its free space, so the limit lies between 2,999,999 and
  // 3,000,000. Box 5 needs both a diskette's size and the letter A or B: the same size as D, or a
  // large full disk in A, gives box 6. Without a mouse box 14 comes first, even with ample room.
  const Case cases[] = {
      {"enough room and a mouse", "C=/;D=%D:100000000:50000000", true, "1", {}},
      {"exactly 3,000,000 bytes free", "C=/;D=%D:100000000:3000000", true, "1", {}},
      {"2,999,999 bytes free on C", "C=%D:100000000:2999999", true, "0", {"nuvrak_box6.png"}},
      {"a diskette in A", "C=/;A=%D" + floppy, true, "0", {"nuvrak_box5.png"}},
      {"a diskette in B", "C=/;B=%D" + floppy, true, "0", {"nuvrak_box5.png"}},
      {"a small disk as D", "C=/;D=%D" + floppy, true, "0", {"nuvrak_box6.png"}},
      {"a large but full disk in A", "C=/;A=%D:10000000:1000000", true, "0", {"nuvrak_box6.png"}},
      {"no mouse, ample room", "C=/;D=%D:100000000:50000000", false, "0", {"nuvrak_box14.png"}},
      {"no mouse and a diskette in A", "C=/;A=%D" + floppy, false, "0", {"nuvrak_box14.png", "nuvrak_box5.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so that no photograph or sp.inf of an earlier one can satisfy
    // the checks.
    TempDir dir;
    dir.write("start.inf", "1\r\n");
    auto r = run_nuvrak(dir, c.drives, c.mouse);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("sp.inf"), c.answer + "\r\n");
    // The script takes three photographs. With two boxes expected, b1.png and b2.png must exist
    // and b3.png must not, which catches a surplus box too.
    for (size_t i = 0; i < 3; ++i) {
      std::string shot = "b" + std::to_string(i + 1) + ".png";
      EXPECT_EQ(dir.exists(shot), i < c.boxes.size()) << shot;
      if (i < c.boxes.size()) {
        EXPECT_EQ(uitest::compare_golden(dir.file(shot), "programs", c.boxes[i]), "");
      }
    }
  }
}

TEST(Nuvrak, ARefusedStartLeavesSpInfAlone) {
  {
    TempDir dir;
    dir.write("start.inf", "0\r\n");
    dir.write("sp.inf", "1\r\n");
    auto r = run_nuvrak(dir, "C=/;D=%D:100000000:50000000", true);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "Nicht ausführbare Datei\nBitte starten Sie das Programm mit ZEVANORT\n");
    EXPECT_EQ(dir.read("sp.inf"), "1\r\n");
    EXPECT_FALSE(dir.exists("b1.png"));
  }
  {
    TempDir dir;  // never started by the launcher: no start.inf at all
    auto r = run_nuvrak(dir, "C=/;D=%D:100000000:50000000", true, "\n");
    EXPECT_EQ(r.exit_code, 0);
    // IOResult 2 is the DOS code for a file not found.
    EXPECT_NE(r.out.find("Reset von start.inf von Starten meldet Fehler:\nIOResult = 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Bitte starten Sie das Programm mit ZEVANORT\n"), std::string::npos);
    EXPECT_FALSE(dir.exists("sp.inf"));
  }
}

TEST(Nuvrak, SpInfThatCannotBeCreated) {
  TempDir dir;
  dir.write("start.inf", "1\r\n");
  // A folder blocks the creation even for root, whom file permissions would not stop.
  ASSERT_EQ(system(("mkdir " + dir.file("sp.inf")).c_str()), 0);  // a folder in its place
  auto r = run_nuvrak(dir, "C=/;D=%D:100000000:50000000", true);
  // Compares only the start of the output, leaving the address after it open.
  EXPECT_EQ(r.out.rfind("Runtime error 5 at ", 0), 0u) << r.out;
  EXPECT_EQ(r.exit_code, 5);
}

}  // namespace
