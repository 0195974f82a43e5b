// oeffnen as a program: a temporary program directory with the hand-over
// files of a run, drives on temporary folders, headless scripts; the line
// it leaves in oef.inf for each answer, the reports of missing files in the
// window, and golden pictures of the question and the open dialog.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <climits>

#include "support/progtest.h"
#include "ui/uitest.h"

namespace {

using zevtest::TempDir;

std::string then(const std::string& key) { return "wait 1500\nkey " + key + "\n"; }
std::string then_type(const std::string& text) { return "wait 1500\ntype " + text + "\n"; }
std::string shot(const std::string& name) { return "wait 1500\nshot " + name + "\n"; }
std::string del(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "key Del\n";
  return s;
}
// "Öffnen" in the first box, by its hot key typed small.
const std::string kOeffnen = then_type("ö");

// A run of oeffnen: C: is the temporary folder, the program directory
// C:\PROG, the start directory C:\ZIEL with HAUS.ZEV and ALT.ZEV, and
// WURZEL.ZEV in the root.
class Open {
 public:
  Open() {
    char buf[PATH_MAX];
    root_ = ::realpath(tmp_.path().c_str(), buf);
    ::mkdir(host("prog").c_str(), 0777);
    ::mkdir(host("ziel").c_str(), 0777);
    for (const char* f : {"oeffnen", "ZEVANORT.box", "datei.box"}) {
      EXPECT_TRUE(zevtest::file_exists(zevtest::progdir() + "/" + f)) << f;
      put(std::string("prog/") + f, zevtest::read_file(zevtest::progdir() + "/" + f));
    }
    ::chmod(host("prog/oeffnen").c_str(), 0755);
    put("prog/start.inf", "1\r\n");
    put("prog/verz.inf", "C:\\ZIEL\r\nC:\\PROG\r\n");
    for (const char* f : {"ziel/HAUS.ZEV", "ziel/ALT.ZEV", "ziel/PLAN.HGL", "WURZEL.ZEV", "prog/PROG.ZEV"}) put(f, "x");
  }
  std::string host(const std::string& rel) const { return root_ + "/" + rel; }
  void put(const std::string& rel, const std::string& bytes) const { zevtest::write_file(host(rel), bytes); }
  std::string get(const std::string& rel) const { return zevtest::read_file(host(rel)); }
  bool has(const std::string& rel) const { return zevtest::file_exists(host(rel)); }

  // Standard input is empty: every wait for Enter must end from the window.
  zevtest::RunResult run(const std::string& script) const {
    std::string sc;
    for (size_t p = 0; p < script.size();) {
      size_t e = script.find('\n', p);
      std::string line = script.substr(p, e - p);
      if (line.rfind("shot ", 0) == 0) line = "shot " + host(line.substr(5));
      sc += line + "\n";
      p = e == std::string::npos ? script.size() : e + 1;
    }
    put("s.txt", sc);
    auto r = zevtest::run({host("prog/oeffnen")}, host("prog"), "",
                          {{"ZEVANORT_VIDEO", "headless"}, {"ZEVANORT_SCRIPT", host("s.txt")},
                           {"ZEVANORT_GRAPHICS", "vga"}, {"ZEVANORT_MOUSE", ""}, {"ZEVANORT_DRIVES", "C=" + root_}});
    std::string out;
    for (char ch : r.out)
      if (ch != '\a') out += ch;
    r.out = out;
    return r;
  }

 private:
  TempDir tmp_;
  std::string root_;
};

TEST(Oeffnen, TheLineOfOefInf) {
  struct Case { const char* what; std::string start, script, line; };
  const Case cases[] = {
      {"Neu", "C:\\ZIEL", then_type("n"), ""},
      {"Esc in the first box", "C:\\ZIEL", then("Esc"), ""},
      {"Öffnen, then Esc in the dialog", "C:\\ZIEL", kOeffnen + then("Esc"), ""},
      {"Öffnen, then a click on Abbrechen", "C:\\ZIEL", kOeffnen + "wait 1500\nclick 460 288\n", ""},
      {"a name typed without extension, in capitals as listed", "C:\\ZIEL",
       kOeffnen + "wait 1500\n" + del(5) + "type haus\nkey Enter\n", "C:\\ZIEL\\HAUS.ZEV"},
      {"a file from the list", "C:\\ZIEL", kOeffnen + then("Tab") + then("Down") + then("Enter") + then("Enter"),
       "C:\\ZIEL\\HAUS.ZEV"},
      {"a file in a drive's root", "C:\\", kOeffnen + then("Tab") + then("Enter") + then("Enter"), "C:\\WURZEL.ZEV"},
      {"a name that does not exist: box 1, the dialog stays", "C:\\ZIEL",
       kOeffnen + "wait 1500\n" + del(5) + "type fehlt\nkey Enter\n" + then("Enter") + del(9) + "type alt\nkey Enter\n",
       "C:\\ZIEL\\ALT.ZEV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open o;
    o.put("prog/verz.inf", c.start + "\r\nC:\\PROG\r\n");
    auto r = o.run(c.script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(o.get("prog/oef.inf"), c.line + "\r\n");
  }
}

// verz.inf missing: the report in the window, its Enter from the window,
// and the dialog starts in the program directory.
TEST(Oeffnen, MissingVerzInf) {
  Open o;
  ASSERT_EQ(::unlink(o.host("prog/verz.inf").c_str()), 0);
  auto r = o.run(kOeffnen + shot("report.png") + then("Enter") + then("Tab") + then("Enter") + then("Enter"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Reset von Verz.inf von Datei (verzles) meldet Fehler:\nIOResult = 2\n");
  EXPECT_EQ(o.get("prog/oef.inf"), "C:\\PROG\\PROG.ZEV\r\n");
  EXPECT_EQ(uitest::compare_golden(o.host("report.png"), "programs", "oeffnen_report.png"), "");
}

// A line of verz.inf longer than a short string is not cut: box 26 says
// so, and the dialog starts in the program directory.
TEST(Oeffnen, VerzInfLineTooLong) {
  Open o;
  o.put("prog/verz.inf", "C:\\" + std::string(260, 'Z') + "\r\nC:\\PROG\r\n");
  auto r = o.run(kOeffnen + shot("box26.png") + then("Enter") + then("Tab") + then("Enter") + then("Enter"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(o.get("prog/oef.inf"), "C:\\PROG\\PROG.ZEV\r\n");
  EXPECT_EQ(uitest::compare_golden(o.host("box26.png"), "programs", "oeffnen_box26.png"), "");
}

// Missing box files: the boxes carry the file-error text, and their
// buttons work as usual.
TEST(Oeffnen, MissingBoxFiles) {
  {
    Open o;
    ASSERT_EQ(::unlink(o.host("prog/ZEVANORT.box").c_str()), 0);
    auto r = o.run(kOeffnen + then("Esc"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Datei konnte nicht ge\xC3\xB6" "ffnet werden\n");
    EXPECT_EQ(o.get("prog/oef.inf"), "\r\n");
  }
  {
    Open o;
    ASSERT_EQ(::unlink(o.host("prog/datei.box").c_str()), 0);
    auto r = o.run(kOeffnen + "wait 1500\n" + del(5) + "type fehlt\nkey Enter\n" + then("Enter") + then("Esc"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Datei konnte nicht ge\xC3\xB6" "ffnet werden\n");
    EXPECT_EQ(o.get("prog/oef.inf"), "\r\n");
  }
}

TEST(Oeffnen, OefInfThatCannotBeCreated) {
  Open o;
  ::mkdir(o.host("prog/oef.inf").c_str(), 0777);  // a folder in its place
  auto r = o.run(then_type("n"));
  EXPECT_EQ(r.out.rfind("Runtime error 5 at ", 0), 0u) << r.out;
  EXPECT_EQ(r.exit_code, 5);
}

TEST(Oeffnen, RefusedStart) {
  Open o;
  o.put("prog/start.inf", "0\r\n");
  auto r = o.run("");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Nicht ausführbare Datei\nBitte starten Sie das Programm mit ZEVANORT\n");
  EXPECT_FALSE(o.has("prog/oef.inf"));
}

// The question over the title screen and the open dialog.
TEST(Oeffnen, GoldenPictures) {
  Open o;
  auto r = o.run(shot("question.png") + kOeffnen + shot("dialog.png") + then("Esc"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(uitest::compare_golden(o.host("question.png"), "programs", "oeffnen_question.png"), "");
  EXPECT_EQ(uitest::compare_golden(o.host("dialog.png"), "programs", "oeffnen_dialog.png"), "");
}

}  // namespace
