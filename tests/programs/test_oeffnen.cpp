// oeffnen as a program: a temporary program directory with the hand-over
// files of a run, drives on temporary folders, headless scripts; the line
// it leaves in oef.inf for each answer, the reports of missing files in the
// window, and golden pictures of the question and the open dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/progtest.h"
#include "ui/uitest.h"

namespace {

using namespace zevtest::script;

// "Öffnen" in the first box, by its hot key typed small.
const std::string kOeffnen = then_type("ö");

// A run of oeffnen: C: is the temporary folder, the program directory
// C:\PROG, the start directory C:\ZIEL with HAUS.ZEV and ALT.ZEV, and
// WURZEL.ZEV in the root.
class Open : public zevtest::ProgTree {
 public:
  Open() : ProgTree({"oeffnen", "ZEVANORT.box", "datei.box"}) {
    for (const char* f : {"ziel/HAUS.ZEV", "ziel/ALT.ZEV", "ziel/PLAN.HGL", "WURZEL.ZEV", "prog/PROG.ZEV"}) put(f, "x");
  }
  zevtest::RunResult run(const std::string& script) const {
    return zevtest::run_headless({host("prog/oeffnen")}, host("prog"), host("s.txt"), script, "C=" + root());
  }
};

TEST(Oeffnen, TheLineOfOefInf) {
  struct Case {
    const char* what;
    std::string start, script, line;
  };
  const Case cases[] = {
      {"Neu", "C:\\ZIEL", then_type("n"), ""},
      {"Esc in the first box", "C:\\ZIEL", then("Esc"), ""},
      {"Öffnen, then Esc in the dialog", "C:\\ZIEL", kOeffnen + then("Esc"), ""},
      {"Öffnen, then a click on Abbrechen", "C:\\ZIEL", kOeffnen + "wait 1500\nclick 460 288\n", ""},
      {"the window closed on the title screen", "C:\\ZIEL", "wait 1500\nclose\n", ""},
      // In the dialog a close is "Abbrechen", in the name field and in the
      // lists alike.
      {"Öffnen, then the window closed", "C:\\ZIEL", kOeffnen + "wait 1500\nclose\n", ""},
      {"Öffnen, the lists, then the window closed", "C:\\ZIEL", kOeffnen + then("Tab") + "wait 1500\nclose\n", ""},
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
    EXPECT_EQ(r.out,
              "Datei konnte nicht ge\xC3\xB6"
              "ffnet werden\n");
    EXPECT_EQ(o.get("prog/oef.inf"), "\r\n");
  }
  {
    Open o;
    ASSERT_EQ(::unlink(o.host("prog/datei.box").c_str()), 0);
    auto r = o.run(kOeffnen + "wait 1500\n" + del(5) + "type fehlt\nkey Enter\n" + then("Enter") + then("Esc"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Datei konnte nicht ge\xC3\xB6"
              "ffnet werden\n");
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

// The question over the title screen, its keys (F1) and the open dialog.
TEST(Oeffnen, GoldenPictures) {
  Open o;
  auto r = o.run(shot("question.png") + then("F1") + shot("keys.png") + then("Enter") + kOeffnen + shot("dialog.png") +
                 then("Esc"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(uitest::compare_golden(o.host("question.png"), "programs", "oeffnen_question.png"), "");
  EXPECT_EQ(uitest::compare_golden(o.host("keys.png"), "programs", "oeffnen_keys.png"), "");
  EXPECT_EQ(uitest::compare_golden(o.host("dialog.png"), "programs", "oeffnen_dialog.png"), "");
}

// H shows the keys of the question as F1 does; the question goes on as
// before ("Neu" is still its first button, Esc still a new drawing).
TEST(Oeffnen, HelpInTheQuestion) {
  struct Case {
    const char* what;
    std::string script;
  };
  const Case cases[] = {
      {"F1, then Neu", then("F1") + then("Enter") + then_type("n")},
      {"H, then Esc", then_type("h") + then("Enter") + then("Esc")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open o;
    auto r = o.run(c.script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(o.get("prog/oef.inf"), "\r\n");
  }
}

}  // namespace
