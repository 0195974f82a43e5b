// setup as a program: scripted runs through its flows in a temporary folder
// on emulated disks, with the files it leaves, what it prints, and golden
// pictures of its boxes and panels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "support/progtest.h"
#include "ui/uitest.h"

namespace {

using zevtest::TempDir;

// A script for setup: every step waits a second of virtual time first, so
// that the box or field it answers is open and polling. A step "=NAME"
// photographs the screen; the picture must match the golden setup_NAME.png.
struct Script {
  std::vector<std::string> steps;
};

struct Outcome {
  zevtest::RunResult run;
  std::vector<std::pair<std::string, std::string>> shots;  // file, golden
};

// Drives for the runs: C is the folder setup runs in (ample room), D another
// disk with room, E a diskette with 1,000,000 bytes free.
const char* const kDrives = "C=%D:100000000:50000000;D=%D/d:100000000:50000000;E=%D/e:1457664:1000000";

Outcome run_setup(const TempDir& dir, const std::vector<std::string>& steps, const char* mode = "vga",
                  std::string drives = kDrives) {
  dir.copy_from_progdir("setup");
  dir.copy_from_progdir("ZEVANORT.box");
  for (const char* sub : {"d", "e"}) ::mkdir(dir.file(sub).c_str(), 0755);
  Outcome o;
  std::string script;
  for (const std::string& s : steps) {
    script += "wait 1000\n";
    if (!s.empty() && s[0] == '=') {
      std::string shot = "shot" + std::to_string(o.shots.size() + 1) + ".png";
      o.shots.push_back({shot, "setup_" + s.substr(1) + ".png"});
      script += "shot " + shot + "\n";
    } else {
      script += s + "\n";
    }
  }
  dir.write("s.txt", script);
  for (size_t p; (p = drives.find("%D")) != std::string::npos;) drives.replace(p, 2, dir.path());
  auto env = zevtest::headless_env(dir.file("s.txt"), drives);
  env["ZEVANORT_GRAPHICS"] = mode;
  o.run = zevtest::run({dir.file("setup")}, dir.path(), "", env);
  return o;
}

void expect_shots(const TempDir& dir, const Outcome& o) {
  for (const auto& [shot, golden] : o.shots) {
    SCOPED_TRACE(golden);
    EXPECT_EQ(uitest::compare_golden(dir.file(shot), "programs", golden), "");
  }
}

// A target typed over the preset C:\ZEVANORT, which shows selected (Del
// empties it).
std::vector<std::string> target(const std::string& t) {
  std::vector<std::string> s{t.empty() ? "key Del" : "type " + t};
  s.push_back("key Enter");
  return s;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::string lines(std::initializer_list<const char*> ls) {
  std::string s;
  for (const char* l : ls) s += std::string(l) + "\r\n";
  return s;
}

const std::string kClosingText =
    "Zur Bedienung des Programms lesen sie HANDBUCH.TXT.\n"
    "\n"
    "Um alle Dateien auf das Zielverzeichnis zu kopieren,\n"
    "geben sie jetzt den Buchstaben i und [Enter] ein\n"
    "bzw. starten Sie die Stapelverarbeitungsdatei I.BAT\n";

TEST(Setup, MouseWritesTheLinesOfTheGraphicsMode) {
  struct Case {
    const char* mode;
    std::string table;
  };
  const Case cases[] = {
      {"vga", lines({"640", "448", "240", "160", "1"})},
      {"ega", lines({"640", "326", "240", "160", "1"})},
      {"cga", lines({"640", "186", "240", "160", "1"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    bool vga = std::string(c.mode) == "vga";
    std::vector<std::string> steps = vga ? std::vector<std::string>{"=box8", "key F1", "=keys",  "key Enter", "type K",
                                                                    "=box9", "type M", "=box21", "key Enter"}
                                         : std::vector<std::string>{"type K", "type M", "key Enter"};
    auto o = run_setup(dir, steps, c.mode);
    EXPECT_EQ(o.run.exit_code, 0) << o.run.err;
    EXPECT_EQ(dir.read("table.inf"), c.table);
    EXPECT_FALSE(dir.exists("i.bat"));
    EXPECT_EQ(o.run.out.find("HANDBUCH"), std::string::npos) << o.run.out;
    expect_shots(dir, o);
  }
}

TEST(Setup, DigitizerValuesAreCheckedAgainstTheirLimits) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    std::string table;
  };
  const Case cases[] = {
      {"limits on both sides",
       {"type K",      "type D",       "=box10",   "type W",
        "type 2",      "key Enter",    "=box11",   "key Enter",    // steps X 2: refused
        "type 30001",  "key Enter",    "=box11",   "key Enter",    // 30001: refused
        "type 3",      "=value_panel", "key F1",   "=value_keys",  // F1 in the field: the keys
        "key Enter",   "key Enter",                                // the keys closed, 3 accepted
        "type 30000",  "key Enter",                                // steps Y 30000
        "type 1.99",   "key Enter",    "=box12",   "key Enter",    // width 1.99: refused
        "type 810,01", "key Enter",    "=box12",   "key Enter",    // 810.01: refused
        "type 2",      "key Enter",    "type 810", "key Enter",    // width 2, height 810
        "=box13",      "type J",       "key Enter"},
       lines({"3", "30000", "2", "810", "0"})},
      {"commas, long entries and other number forms",
       {"type K", "type D", "type W", "type 0000000000030", "key Enter",  // 13 characters: cut to ...03
        "type 1000000000000", "key Enter", "key Enter",                   // cut, still too large
        "type 2,5", "key Enter", "key Enter",                             // no comma in steps
        "type $1F4", "key Enter", "type 2,5", "key Enter",                // width 2,5 is 2.5
        "type 1.5E2", "key Enter", "type J", "key Enter"},
       lines({"000000000003", "$1F4", "2.5", "1.5E2", "0"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto o = run_setup(dir, c.steps);
    EXPECT_EQ(o.run.exit_code, 0) << o.run.err;
    EXPECT_EQ(dir.read("table.inf"), c.table);
    expect_shots(dir, o);
  }
}

TEST(Setup, PresetsAreOfferedAndRewrittenUnchanged) {
  {
    TempDir dir;
    dir.write("table.inf", lines({"300", "200", "297.5", "210", "1"}));
    auto o = run_setup(
        dir, {"type K", "type D", "type W", "key Enter", "key Enter", "key Enter", "key Enter", "type J", "key Enter"});
    EXPECT_EQ(o.run.exit_code, 0) << o.run.err;
    EXPECT_EQ(dir.read("table.inf"), lines({"300", "200", "297.5", "210", "0"}));
    expect_shots(dir, o);
  }
  {
    // A hand-edited width out of range converts, so it is a preset; refused,
    // it is offered again for correction.
    TempDir dir;
    dir.write("table.inf", lines({"300", "200", "5000", "210", "0"}));
    auto o = run_setup(dir, {"type K", "type D", "type W", "key Enter", "key Enter", "key Enter", "key Enter",
                             "key End", "key Backspace", "key Backspace", "key Backspace", "key Backspace",
                             "type 297,5", "key Enter", "key Enter", "type J", "key Enter"});
    EXPECT_EQ(o.run.exit_code, 0) << o.run.err;
    EXPECT_EQ(dir.read("table.inf"), lines({"300", "200", "297.5", "210", "0"}));
  }
}

TEST(Setup, EscInTheBoxes) {
  // Esc in box 8 configures, in box 9 takes the digitizer, in box 13 asks
  // the four values again with empty fields.
  TempDir dir;
  auto o = run_setup(
      dir, {"key Esc", "=box9",     "key Esc", "=box10",    "type W",  "type 4", "key Enter", "type 4", "key Enter",
            "type 3",  "key Enter", "type 3",  "key Enter", "key Esc", "type 5", "key Enter", "type 6", "key Enter",
            "type 7",  "key Enter", "type 8",  "key Enter", "type J",  "=box21", "key Enter"});
  EXPECT_EQ(o.run.exit_code, 0) << o.run.err;
  EXPECT_EQ(dir.read("table.inf"), lines({"5", "6", "7", "8", "0"}));
  EXPECT_FALSE(dir.exists("i.bat"));
  expect_shots(dir, o);
}

TEST(Setup, AbbrechenEverywhereEndsWithBox17) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    bool written;  // Abbrechen in box 16 comes after both files are written
  };
  const Case cases[] = {
      {"box 8", {"type A"}, false},
      {"box 9", {"type K", "type A"}, false},
      {"box 10", {"type K", "type D", "type A"}, false},
      {"box 13", {"type K", "type D", "type W", "key Enter", "key Enter", "key Enter", "key Enter", "type A"}, false},
      {"box 22", join({{"type I"}, target("E:\\ZEV"), {"=box22", "type A"}}), false},
      {"box 16", {"type I", "key Enter", "type M", "=box16", "type A"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string old = lines({"100", "100", "100", "100", "0"});
    dir.write("table.inf", old);
    std::vector<std::string> steps = c.steps;
    steps.push_back("=box17");
    steps.push_back("key Enter");
    auto o = run_setup(dir, steps);
    EXPECT_EQ(o.run.exit_code, 0) << o.run.err;
    EXPECT_EQ(dir.read("table.inf"), c.written ? lines({"640", "448", "240", "160", "1"}) : old);
    EXPECT_EQ(dir.exists("i.bat"), c.written);
    EXPECT_EQ(o.run.out.find("HANDBUCH"), std::string::npos) << o.run.out;
    expect_shots(dir, o);
  }
}

TEST(Setup, InstallBatchByteForByte) {
  const std::string fixture =
      zevtest::read_file(zevtest::source_dir() + "/tests/programs/fixtures/setup_i_zevanort.bat");
  ASSERT_EQ(zevtest::crlf_lines(fixture).size(), 58u);
  // The fixture for another target: T and its directory name in their places.
  auto for_target = [&](const std::string& t) {
    std::string s = fixture;
    for (size_t p = 0; (p = s.find("C:\\ZEVANORT", p)) != std::string::npos; p += t.size()) s.replace(p, 11, t);
    size_t cd = s.find("\r\ncd ZEVANORT\r\n");
    s.replace(cd, 15, "\r\ncd " + t.substr(3) + "\r\n");
    size_t drive = s.find("\r\nC:\r\n");
    s.replace(drive + 2, 2, t.substr(0, 2));
    return s;
  };
  struct Case {
    const char* name;
    std::vector<std::string> entry;
    std::string target;
  };
  const Case cases[] = {
      {"the preset", {"=install_panel", "key Enter"}, "C:\\ZEVANORT"},
      {"a root", target("C:\\"), "C:\\"},
      {"lower case", target("c:\\zevanort"), "c:\\zevanort"},
      {"an ampersand", target("D:\\A&B"), "D:\\A&B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto o = run_setup(dir, join({{"type I"}, c.entry, {"type M", "=box16", "type O"}}));
    EXPECT_EQ(o.run.exit_code, 0) << o.run.err;
    EXPECT_EQ(dir.read("i.bat"), for_target(c.target));
    EXPECT_EQ(dir.read("table.inf"), lines({"640", "448", "240", "160", "1"}));
    EXPECT_EQ(o.run.out, kClosingText);
    expect_shots(dir, o);
  }
  EXPECT_EQ(zevtest::crlf_lines(for_target("C:\\"))[2], "md C:\\");
  EXPECT_EQ(zevtest::crlf_lines(for_target("C:\\"))[53], "cd ");
}

TEST(Setup, RefusedTargetsAskAgain) {
  // Each refused entry shows box 15; a drive that does not exist (or no
  // drive at all) then box 22 as well; a drive with too little room box 22
  // alone. The last entry is accepted.
  std::vector<std::string> steps{"type I"};
  for (const char* t :
       {"D:\\ZEVANORT2", "C:\\A.B", "C:\\A\\B", "C:", "C;\\X", "C:\\50%", "C:\\%A%", "C:\\A B", "C:\\ZEV*"}) {
    steps = join({steps, target(t), {"=box15", "key Enter"}});
  }
  for (const char* t : {"Q:\\ZEV", "", "1:\\X"})
    steps = join({steps, target(t), {"=box15", "key Enter", "=box22", "type O"}});
  steps = join({steps, target("E:\\ZEV"), {"=box22", "type O"}});
  steps = join({steps, target("D:\\Ä_{~}!#$"), {"type M", "type O"}});
  TempDir dir;
  auto o = run_setup(dir, steps);
  EXPECT_EQ(o.run.exit_code, 0) << o.run.err;
  auto bat = zevtest::crlf_lines(dir.read("i.bat"));
  ASSERT_EQ(bat.size(), 58u);
  EXPECT_EQ(bat[2], "md D:\\\x8e_{~}!#$");
  EXPECT_EQ(o.run.out, kClosingText);
  expect_shots(dir, o);
}

// table.inf and i.bat are written to a temporary file and then put in place:
// a write that fails on a full disk leaves the old file and no temporary one.
TEST(Setup, AFailedWriteKeepsTheOldFile) {
  struct Case {
    const char* name;
    int free;  // bytes free on drive C, the folder setup runs in
    std::vector<std::string> steps;
    std::string table, batch;  // what they hold afterwards
  };
  const std::string old_table = lines({"100", "100", "100", "100", "0"}), old_batch = lines({"echo alt"});
  const std::string mouse = lines({"640", "448", "240", "160", "1"});
  const Case cases[] = {
      {"table.inf", 10, {"type K", "type M"}, old_table, old_batch},
      {"i.bat", 200, join({{"type I"}, target("D:\\ZEV"), {"type M"}}), mouse, old_batch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("table.inf", old_table);
    dir.write("i.bat", old_batch);
    std::string drives = "C=%D:100000000:" + std::to_string(c.free) + ";D=%D/d:100000000:50000000";
    auto o = run_setup(dir, c.steps, "vga", drives);
    EXPECT_EQ(o.run.exit_code, 101) << o.run.out << o.run.err;
    EXPECT_EQ(o.run.out.rfind("Runtime error 101 at ", 0), 0u) << o.run.out;
    EXPECT_EQ(dir.read("table.inf"), c.table);
    EXPECT_EQ(dir.read("i.bat"), c.batch);
    EXPECT_EQ(zevtest::temp_files(dir.path()).size(), 0u);
  }
}

// The manual and the read-me reach the program directory as DOS texts, and
// the manual explains every setting the programs read.
TEST(Setup, ManualAndReadMe) {
  for (const char* name : {"handbuch.txt", "ZEVANORT.txt"}) {
    SCOPED_TRACE(name);
    const std::string text = zevtest::read_file(zevtest::progdir() + "/" + name);
    ASSERT_GT(text.size(), 500u);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "a line end without CR at " << i;
      } else if (text[i] == '\r') {
        ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n');
      }
    }
    EXPECT_EQ(text.find("\xC3"), std::string::npos) << "UTF-8 left in the text";
    EXPECT_NE(text.find("\x84"), std::string::npos) << "no \u00e4 in CP437";
    for (const std::string& l : zevtest::crlf_lines(text)) EXPECT_LE(l.size(), 79u) << l;
  }
  const std::string manual = zevtest::read_file(zevtest::progdir() + "/handbuch.txt");
  std::set<std::string> settings;
  const std::regex setting("ZEVANORT_[A-Z_]+");
  for (const auto& e : std::filesystem::recursive_directory_iterator(zevtest::source_dir() + "/src")) {
    if (!e.is_regular_file()) continue;
    const std::string code = zevtest::read_file(e.path().string());
    for (std::sregex_iterator m(code.begin(), code.end(), setting), end; m != end; ++m) settings.insert(m->str());
  }
  EXPECT_GE(settings.size(), 8u);
  for (const std::string& s : settings) EXPECT_NE(manual.find(s), std::string::npos) << s;
  EXPECT_NE(zevtest::read_file(zevtest::progdir() + "/ZEVANORT.txt").find("HANDBUCH.TXT"), std::string::npos);
}

}  // namespace
