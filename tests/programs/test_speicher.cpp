// speicher as a program: a temporary program directory with the hand-over
// files and work files a run leaves, drives on temporary folders, headless
// scripts. Files saved byte for byte, several formats in one run, the
// warning box, no room, a disk full in the middle of the copy, missing
// hand-over and work files, and golden pictures of its screens.
#include <dirent.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>

#include "programs/speicher_vorgabe.h"
#include "support/progtest.h"
#include "ui/uitest.h"

namespace {

using namespace zevtest::script;

// "Beenden" on the format choice; with the warning box answered by Esc.
const std::string kQuit = then_type("b");
const std::string kQuitWarned = then_type("b") + then("Esc");

// A run of speicher: C: is the temporary folder, the program directory
// C:\PROG, the start directory C:\ZIEL; speich.inf names HAUS.
class Save : public zevtest::ProgTree {
 public:
  Save() : ProgTree({"speicher", "ZEVANORT.box", "datei.box"}) {
    put("prog/speich.inf", "HAUS\r\n");
    const char* work[] = {"zev.tmp", "hpgl.tmp", "dxf.tmp", "ps1.tmp", "tiff.tmp", "pcx.tmp"};
    for (int i = 0; i < 6; ++i) put(std::string("prog/") + work[i], work_bytes(i + 1, 3000));
  }
  static std::string work_bytes(int format, size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 13 + format * 101 + i / 251);
    return s;
  }
  // Temporary files of the copy left in a folder.
  int leftovers(const std::string& rel) const {
    int n = 0;
    if (DIR* d = ::opendir(host(rel).c_str())) {
      while (dirent* e = ::readdir(d))
        if (strncasecmp(e->d_name, "zev", 3) == 0 && strcasecmp(e->d_name, "zev.tmp") != 0) ++n;
      ::closedir(d);
    }
    return n;
  }
  std::string shot_file(const std::string& name) const { return host(name); }

  // Runs speicher from its program directory; a shell line may set limits
  // first.
  zevtest::RunResult run(const std::string& script, const std::string& more_drives = "",
                         const std::string& shell_prefix = "") const {
    std::vector<std::string> argv{host("prog/speicher")};
    if (!shell_prefix.empty()) argv = {"/bin/bash", "-c", shell_prefix + " exec ./speicher"};
    return zevtest::run_headless(argv, host("prog"), host("s.txt"), script, "C=" + root() + more_drives);
  }
};

TEST(Speicher, SavesByteForByteInSeveralFormats) {
  Save s;
  auto r = s.run(format(2) + then("Enter") + format(1) + then("Enter") + format(5) + then("Enter") + kQuit);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(s.get("ziel/HAUS.HGL") == s.get("prog/hpgl.tmp"));
  EXPECT_TRUE(s.get("ziel/HAUS.ZEV") == s.get("prog/zev.tmp"));
  EXPECT_TRUE(s.get("ziel/HAUS.TIF") == s.get("prog/tiff.tmp"));
  EXPECT_EQ(s.leftovers("ziel"), 0);
  // The lists stay in the program directory; the work files are untouched.
  EXPECT_TRUE(s.has("prog/dat.lst"));
  EXPECT_TRUE(s.has("prog/verz.lst"));
  EXPECT_TRUE(s.get("prog/hpgl.tmp") == Save::work_bytes(2, 3000));
}

// Leaving without the own format saved asks box 3: "Zurück" goes back to
// the format choice (where the own format is saved, so that leaving asks
// nothing more), "Beenden" and Esc end.
TEST(Speicher, WarningBoxWhenTheOwnFormatWasNotSaved) {
  struct Case {
    const char* what;
    std::string script;
    bool zev;
  };
  const Case cases[] = {
      {"Zurück, then the own format",
       format(2) + then("Enter") + then_type("b") + then_type("z") + format(1) + then("Enter") + kQuit, true},
      {"Beenden in the box", format(2) + then("Enter") + then_type("b") + then_type("b"), false},
      {"nothing saved, Esc in the box", kQuitWarned, false},
      // Closing the window is "Beenden", with the reminder; a close while
      // the reminder is shown is ignored ("Zurück" has the focus).
      {"the window closed, the reminder, Beenden", "wait 1500\nclose\n" + then_type("b"), false},
      {"the window closed twice, Enter goes back",
       "wait 1500\nclose\nwait 1500\nclose\n" + then("Enter") + format(1) + then("Enter") + "wait 1500\nclose\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Save s;
    auto r = s.run(c.script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(s.has("ziel/HAUS.ZEV"), c.zev);
  }
}

// Closing the window in the save dialog is "Abbrechen": nothing saved, the
// format choice comes back.
TEST(Speicher, ClosingTheWindowInTheSaveDialogCancelsIt) {
  Save s;
  auto r = s.run(format(2) + "wait 1500\nclose\n" + format(1) + then("Enter") + kQuit);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(s.has("ziel/HAUS.HGL"));
  EXPECT_TRUE(s.has("ziel/HAUS.ZEV"));
}

// After a save the tick goes on to the next format not saved yet (round,
// past the saved ones); a cancelled dialog keeps it where it was. The
// preset name in the field is replaced by the name typed.
TEST(Speicher, AfterASaveTheTickGoesOn) {
  Save s;
  auto r = s.run(format(2) + then("Enter") + then_type("o") + "wait 1500\ntype zwei\nkey Enter\n" + then_type("o") +
                 then("Esc") + format(6) + then("Enter") + then_type("o") + then("Enter") + kQuitWarned);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(s.get("ziel/HAUS.HGL") == s.get("prog/hpgl.tmp"));
  EXPECT_TRUE(s.get("ziel/ZWEI.DXF") == s.get("prog/dxf.tmp"));  // the tick went from HPGL to DXF
  EXPECT_TRUE(s.get("ziel/HAUS.PCX") == s.get("prog/pcx.tmp"));
  EXPECT_TRUE(s.get("ziel/HAUS.ZEV") == s.get("prog/zev.tmp"));  // from PCX round to the own format
  EXPECT_FALSE(s.has("ziel/HAUS.PS"));                           // the dialog for PS was cancelled
}

// The format choice by keys: the arrows up and down and Shift+Tab move
// through the formats, Space ticks, Enter is OK also on a check box, Left
// and Right go between OK and Beenden, Esc is Beenden with its warning.
TEST(Speicher, FormatChoiceKeys) {
  struct Case {
    const char* what;
    std::string script;
    const char* saved;  // the one file saved, or "" for none
  };
  const std::string save = then("Enter") + kQuitWarned;
  const Case cases[] = {
      {"Up from OK to PCX, Space, Enter", then("Up") + "key Space\nkey Enter\n" + save, "HAUS.PCX"},
      {"Shift+Tab twice to TIFF, Space, Enter", then("ShiftTab") + "key ShiftTab\nkey Space\nkey Enter\n" + save,
       "HAUS.TIF"},
      {"Down twice to HPGL, Space, Enter", then("Down") + "key Down\nkey Space\nkey Enter\n" + save, "HAUS.HGL"},
      {"Enter on a check box not ticked is OK for the ticked one", then("Down") + "key Down\nkey Enter\n" + save,
       "HAUS.ZEV"},
      {"Space on OK ticks nothing", then("Space") + "key Enter\n" + save, "HAUS.ZEV"},
      {"Right to Beenden, Enter: the warning, Beenden", then("Right") + "key Enter\n" + then_type("b"), ""},
      {"Esc: the warning, Beenden", then("Esc") + then_type("b"), ""},
      {"Esc: the warning, Zurück, then OK", then("Esc") + then_type("z") + then("Enter") + then("Enter") + kQuit,
       "HAUS.ZEV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Save s;
    auto r = s.run(c.script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const char* f : {"HAUS.ZEV", "HAUS.HGL", "HAUS.DXF", "HAUS.PS", "HAUS.TIF", "HAUS.PCX"})
      EXPECT_EQ(s.has(std::string("ziel/") + f), std::string(c.saved) == f) << f;
  }
}

// Keys typed while one screen closes and the next opens wait for the next
// one: "b" typed right after the Enter that saves reaches the format
// choice, which ends (the own format was saved, so without the warning).
TEST(Speicher, AKeyTypedDuringTheScreenChangeArrives) {
  Save s;
  auto r = s.run(format(1) + "wait 1500\nkey Enter\nkey b\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(s.get("ziel/HAUS.ZEV") == s.get("prog/zev.tmp"));
}

TEST(Speicher, NoRoomOnTheTargetDrive) {
  Save s;
  ::mkdir(s.host("klein").c_str(), 0777);
  s.put("prog/speich.inf", "D:\\HAUS\r\n");
  s.put("prog/hpgl.tmp", Save::work_bytes(2, 2001));
  auto r = s.run(format(2) + then("Enter") + shot("box7.png") + then("Enter") + kQuitWarned,
                 ";D=" + s.host("klein") + ":1457664:2000");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(s.has("klein/HAUS.HGL"));
  EXPECT_EQ(s.leftovers("klein"), 0);
  EXPECT_EQ(uitest::compare_golden(s.shot_file("box7.png"), "programs", "speicher_box7.png"), "");
}

// A disk that fills up in the middle of the copy (a file size limit stops
// the writes): the old file keeps its bytes, box 23 says so, and no
// temporary file is left.
TEST(Speicher, DiskFullInTheMiddleKeepsTheOldFile) {
  Save s;
  s.put("prog/hpgl.tmp", Save::work_bytes(2, 300000));
  s.put("ziel/HAUS.HGL", "die alten Bytes");
  auto r = s.run(format(2) + then("Enter") + then_type("j") + shot("box23.png") + then("Enter") + kQuitWarned, "",
                 "trap '' XFSZ; ulimit -f 100;");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(s.get("ziel/HAUS.HGL"), "die alten Bytes");
  EXPECT_EQ(s.leftovers("ziel"), 0);
  EXPECT_EQ(uitest::compare_golden(s.shot_file("box23.png"), "programs", "speicher_box23.png"), "");
}

// The tracing program's underlay (vor.tmp) goes with the own format as
// HAUS.VOR, its image relative to the folder where it lies there or below;
// no other format takes it; without an underlay an old HAUS.VOR goes with
// the own format; a side file that cannot be written says so, the drawing
// is saved.
TEST(Speicher, TheUnderlaysSideFileGoesWithTheOwnFormat) {
  const std::string kopf = "ZEVANORT Vorlage 1\r\n", karte = "X=0.127 0 10\r\nY=0 0.127 5\r\nZeigen=1\r\n";
  const std::string eigenes = format(1) + then("Enter");
  struct Case {
    const char* what;
    std::string vor_tmp;  // empty: none
    std::string alt;      // HAUS.VOR before; empty: none
    std::string script;
    std::string vor;  // HAUS.VOR after; empty: none
  } cases[] = {
      {"an image below the drawing's folder", kopf + "Bild=C:\\ZIEL\\SCANS\\HAUS.PNG\r\n" + karte, "", eigenes + kQuit,
       kopf + "Bild=SCANS\\HAUS.PNG\r\n" + karte},
      {"an image elsewhere, an old side file replaced", kopf + "Bild=C:\\ANDERS\\HAUS.PNG\r\n" + karte, "alt",
       eigenes + kQuit, kopf + "Bild=C:\\ANDERS\\HAUS.PNG\r\n" + karte},
      {"only HPGL saved", kopf + "Bild=C:\\ZIEL\\HAUS.PNG\r\n" + karte, "", format(2) + then("Enter") + kQuitWarned,
       ""},
      {"no underlay: the old side file goes", "", "alt", eigenes + kQuit, ""},
      {"no underlay, only HPGL saved: the old side file stays", "", "alt", format(2) + then("Enter") + kQuitWarned,
       "alt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Save s;
    if (!c.vor_tmp.empty()) s.put("prog/vor.tmp", c.vor_tmp);
    if (!c.alt.empty()) s.put("ziel/HAUS.VOR", c.alt);
    auto r = s.run(c.script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(s.has("ziel/HAUS.VOR") ? s.get("ziel/HAUS.VOR") : "", c.vor);
    EXPECT_EQ(s.leftovers("ziel"), 0);
  }

  // HAUS.VOR is a folder: the drawing is saved, box 52 says the side file
  // is not.
  Save s;
  s.put("prog/vor.tmp", kopf + "Bild=C:\\ZIEL\\HAUS.PNG\r\n" + karte);
  ASSERT_EQ(::mkdir(s.host("ziel/HAUS.VOR").c_str(), 0755), 0);
  auto r = s.run(eigenes + shot("box52.png") + then("Enter") + kQuit);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(s.get("ziel/HAUS.ZEV") == s.get("prog/zev.tmp"));
  EXPECT_EQ(uitest::compare_golden(s.shot_file("box52.png"), "programs", "speicher_box52.png"), "");
}

// A work file the converter did not leave: the open-failure report in the
// window, its Enter from the window, box 24, back to the format choice;
// nothing is created at the destination.
TEST(Speicher, MissingWorkFile) {
  Save s;
  ASSERT_EQ(::unlink(s.host("prog/dxf.tmp").c_str()), 0);
  auto r = s.run(format(3) + then("Enter") + shot("report.png") + then("Enter") + shot("box24.png") + then("Enter") +
                 format(2) + then("Enter") + kQuitWarned);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Reset von Quelldatei von Verknuepf meldet Fehler:\nIOResult = 2\n"), std::string::npos)
      << r.out;
  EXPECT_FALSE(s.has("ziel/HAUS.DXF"));
  EXPECT_EQ(s.leftovers("ziel"), 0);
  EXPECT_TRUE(s.has("ziel/HAUS.HGL"));  // the format choice came back
  EXPECT_EQ(uitest::compare_golden(s.shot_file("box24.png"), "programs", "speicher_box24.png"), "");
}

// Missing hand-over files: the report shows in the window and its Enter
// comes from the window; speich.inf missing gives no preset name, verz.inf
// missing makes the program directory the start directory.
TEST(Speicher, MissingHandOverFiles) {
  {
    Save s;
    ASSERT_EQ(::unlink(s.host("prog/speich.inf").c_str()), 0);
    auto r = s.run(shot("report.png") + then("Enter") + format(2) + "wait 1500\n" + del(5) + "type neu\nkey Enter\n" +
                   kQuitWarned);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Reset von speich.inf von Speicher meldet Fehler:\nIOResult = 2\n", 0), 0u) << r.out;
    EXPECT_TRUE(s.get("ziel/NEU.HGL") == s.get("prog/hpgl.tmp"));
    EXPECT_EQ(uitest::compare_golden(s.shot_file("report.png"), "programs", "speicher_report.png"), "");
  }
  {
    Save s;
    ASSERT_EQ(::unlink(s.host("prog/verz.inf").c_str()), 0);
    auto r = s.run(format(2) + then("Enter") + then("Enter") + kQuitWarned);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Reset von Verz.inf von Datei (verzles) meldet Fehler:\nIOResult = 2\n"), std::string::npos)
        << r.out;
    EXPECT_TRUE(s.get("prog/HAUS.HGL") == s.get("prog/hpgl.tmp"));
    EXPECT_FALSE(s.has("ziel/HAUS.HGL"));
  }
}

TEST(Speicher, RefusedStart) {
  Save s;
  s.put("prog/start.inf", "0\r\n");
  auto r = s.run("");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Nicht ausführbare Datei\nBitte starten Sie das Programm mit ZEVANORT\n");
}

// The format choice, the save dialog over a folder of two pages of files
// with a long directory shortened, and the overwrite question; then the
// format choice with HPGL marked as saved and the tick on DXF, and the
// boxes of keys (F1) of the format choice and of the save dialog.
TEST(Speicher, GoldenPictures) {
  Save s;
  const std::string deep = "ziel/zeichnun/projekte/2024/hausbau/erdgesch";
  std::string p = s.host("ziel");
  for (const char* d : {"zeichnun", "projekte", "2024", "hausbau", "erdgesch"})
    ::mkdir((p += "/" + std::string(d)).c_str(), 0777);
  for (int i = 1; i <= 40; ++i) s.put(deep + "/PLAN" + std::to_string(100 + i) + ".HGL", "x");
  s.put(deep + "/HAUS.HGL", "x");
  s.put("prog/verz.inf", "C:\\ZIEL\\ZEICHNUN\\PROJEKTE\\2024\\HAUSBAU\\ERDGESCH\r\nC:\\PROG\r\n");
  s.put("prog/speich.inf", "\r\n");
  auto r =
      s.run(shot("format.png") + format(2) + shot("dialog.png") + "type haus\nkey Enter\n" + shot("overwrite.png") +
            then_type("j") + shot("saved.png") + then("F1") + shot("keys.png") + then("Enter") + then_type("o") +
            then("F1") + shot("dialog_keys.png") + then("Enter") + then("Esc") + kQuitWarned);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const char* g : {"format", "dialog", "overwrite", "saved", "keys", "dialog_keys"})
    EXPECT_EQ(
        uitest::compare_golden(s.shot_file(std::string(g) + ".png"), "programs", std::string("speicher_") + g + ".png"),
        "")
        << g;
}

// The preset name: the start directory and the previous name joined by
// exactly one backslash; an absolute directory part stands as it is.
TEST(Speicher, PresetName) {
  struct Case {
    const char* previous;
    const char* start;
    const char* out;
  };
  const Case cases[] = {
      {"HAUS", "D:\\PLAENE", "D:\\PLAENE\\HAUS.HGL"},
      {"HAUS", "C:\\", "C:\\HAUS.HGL"},
      {"", "D:\\PLAENE", "D:\\PLAENE\\*.HGL"},
      {"", "C:\\", "C:\\*.HGL"},
      {"ALT\\HAUS", "D:\\PLAENE", "D:\\PLAENE\\ALT\\HAUS.HGL"},
      {"D:\\PLAENE\\HAUS", "C:\\WORK", "D:\\PLAENE\\HAUS.HGL"},
      {"\\PLAENE\\HAUS.ZEV", "C:\\WORK", "\\PLAENE\\HAUS.HGL"},
      {"A:HAUS", "C:\\WORK", "A:HAUS.HGL"},
      {"HAUSBAUPLAN.ZEV", "C:\\WORK", "C:\\WORK\\HAUSBAUP.HGL"},
      {"D:\\PLAENE\\", "C:\\WORK", "D:\\PLAENE\\*.HGL"},
  };
  for (const Case& c : cases) EXPECT_EQ(speicher::vorgabe(c.previous, c.start, ".HGL"), c.out) << c.previous;
}

}  // namespace
