// The file dialog in a child process (dialogdrive) on a temporary tree
// mounted as drives C and D, under headless scripts: names typed, patterns,
// the lists, the overwrite question, directories and drives, cancelling,
// the boxes of datei.box; and the join of paths and the directory text on
// their own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "filedialog/dialog.h"
#include "support/progtest.h"
#include "ui/boxen.h"
#include "ui/uitest.h"

namespace {

using zevtest::TempDir;

// A tree: C:\PROG (the program directory, with a datei.box whose boxes read
// "BOX n"), C:\ZEICH with A.HGL, B.HGL, C.ZEV, café.zev and the folder PLAN,
// C:\MITH\H (a one-letter folder), C:\WURZEL.HGL in the root, drive D empty.
class Tree {
 public:
  Tree() : root_(zevtest::real_path(tmp_.path())) {
    for (const char* d : {"c", "d", "c/prog", "c/zeich", "c/zeich/plan", "c/mith", "c/mith/h"})
      ::mkdir((root_ + "/" + d).c_str(), 0777);
    for (const char* f : {"c/zeich/A.HGL", "c/zeich/B.HGL", "c/zeich/C.ZEV", "c/zeich/café.zev", "c/WURZEL.HGL"})
      zevtest::write_file(root_ + "/" + f, "x");
    std::string box;
    for (int i = 1; i <= 9; ++i) box += "\xDC\r\n" + std::to_string(i) + "\r\nBOX " + std::to_string(i) + "\r\n";
    box += "\xDC\r\n";
    zevtest::write_file(root_ + "/c/prog/datei.box", box);
  }
  std::string host(const std::string& rel) const { return root_ + "/" + rel; }

  // Runs the dialog from C:\PROG; the output without the bells it rang.
  zevtest::RunResult run(int mode, const std::string& initial, const std::string& ext, const std::string& script,
                         const std::string& extra = "") const {
    std::vector<std::string> argv{DIALOGDRIVE, std::to_string(mode), initial, ext};
    if (!extra.empty()) argv.push_back(extra);
    return zevtest::run_headless(argv, root_ + "/c/prog", root_ + "/s.txt", script,
                                 "C=" + root_ + "/c;D=" + root_ + "/d");
  }

 private:
  TempDir tmp_;
  std::string root_;
};

using zevtest::script::del;

std::string result(int ok, const std::string& name, const std::string& dir, const std::string& boxes = "",
                   int restored = 1) {
  return "ok " + std::to_string(ok) + "\nname " + name + "\ndir " + dir + "\ncwd C:\\PROG\nrestored " +
         std::to_string(restored) + "\nboxes" + boxes + "\n";
}

struct Case {
  const char* what;
  int mode;
  std::string initial, ext, script, out;
};

void run_cases(const Tree& t, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = t.run(c.mode, c.initial, c.ext, c.script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

// A key for a box: the box is up by then (the entry field takes a blink
// cycle of 600 ms to end after its Enter).
std::string ans(const std::string& k) { return "wait 1000\nkey " + k + "\n"; }

// The button "Abbrechen" at 640 x 480: x 399 to 527, y 272 to 304.
const char* const kClickAbbrechen = "click 460 288\n";

TEST(Dialog, NamesPatternsAndLists) {
  Tree t;
  const std::string zeich = "C:\\ZEICH\\*.HGL";
  run_cases(
      t,
      {
          {"haus and Enter in save mode", 0, zeich, ".HGL", del(5) + "type haus\nkey Enter\n",
           result(1, "HAUS.HGL", "C:\\ZEICH")},
          {"a name leading into a one-letter folder: Enter changes there, a second Enter chooses", 0, "C:\\MITH\\*.HGL",
           ".HGL", del(5) + "type haus\nkey Enter\nkey Enter\n", result(1, "HAUS.HGL", "C:\\MITH\\H")},
          {"c:\\zeich\\*.hgl lists the folder; a file chosen from the list, then Enter", 1, "*.HGL", ".HGL",
           del(5) + "type c:\\zeich\\*.hgl\nkey Enter\nkey Tab\nkey Down\nkey Enter\nkey Enter\n",
           result(1, "B.HGL", "C:\\ZEICH")},
          {"a folder typed and Tab: the lists show it before the focus leaves", 1, "C:\\MITH\\*.HGL", ".HGL",
           "type c:\\zeich\\*.hgl\nkey Tab\nkey Down\nkey Enter\nkey Enter\n", result(1, "B.HGL", "C:\\ZEICH")},
          {"\".\" lists every file of the default extension", 1, "C:\\ZEICH\\*.ZEV", ".HGL",
           del(5) + "type .\nkey Enter\nkey Tab\nkey Enter\nkey Enter\n", result(1, "A.HGL", "C:\\ZEICH")},
          {"haus. gets the extension and is edited again", 0, zeich, ".HGL",
           del(5) + "type haus.\nkey Enter\ntype x\nkey Enter\n", result(1, "XHAUS.HGL", "C:\\ZEICH")},
          {"\"..\" in the directories list, then a file of the root: the root reads C:", 1, zeich, ".HGL",
           "key Tab\nkey Tab\nkey Enter\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Enter\nkey Enter\n",
           result(1, "WURZEL.HGL", "C:")},
          {"drive D from the directories list, then \"a\" for Abbrechen", 1, zeich, ".HGL",
           "key Tab\nkey Tab\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 100\ntype a\n", result(0, "", "D:")},
          {"cancelled by a click on Abbrechen, whatever was typed", 0, zeich, ".HGL",
           "type haus\n" + std::string(kClickAbbrechen), result(0, "", "C:\\ZEICH")},
          {"open mode: a name that does not exist gets .zev and box 1, the dialog stays", 1, "C:\\ZEICH\\*.zev", ".zev",
           del(5) + "type haus\nkey Enter\n" + ans("Enter") + "key Esc\n", result(0, "", "C:\\ZEICH", " 1")},
      });
}

TEST(Dialog, OverwriteQuestion) {
  Tree t;
  const std::string zeich = "C:\\ZEICH\\*.HGL", a = del(5) + "type a.hgl\nkey Enter\n";
  run_cases(t, {
                   {"Enter answers Nein: the dialog stays", 0, zeich, ".HGL", a + ans("Enter") + "key Esc\n",
                    result(0, "", "C:\\ZEICH", " 2")},
                   {"Esc: the dialog stays", 0, zeich, ".HGL", a + ans("Esc") + "key Esc\n",
                    result(0, "", "C:\\ZEICH", " 2")},
                   {"Ja", 0, zeich, ".HGL", a + ans("j"), result(1, "A.HGL", "C:\\ZEICH", " 2")},
                   {"Abbrechen ends the dialog", 0, zeich, ".HGL", a + ans("a"), result(0, "", "C:\\ZEICH", " 2")},
               });
}

TEST(Dialog, DirectoriesListsCancelNamesAndCase) {
  Tree t;
  const std::string zeich = "C:\\ZEICH\\*.HGL";
  run_cases(
      t, {
             // A directory part that does not exist: box 5, nothing chosen, the
             // name stays (Enter then meets the name check).
             {"PLAENE\\HAUS without PLAENE", 0, zeich, ".HGL",
              del(5) + "type PLAENE\\HAUS\nkey Enter\n" + ans("Enter") + "key Enter\n" + ans("Enter") + "key Esc\n",
              result(0, "", "C:\\ZEICH", " 5 4")},
             {"Q:\\HAUS on a drive that does not exist", 0, zeich, ".HGL",
              del(5) + "type Q:\\HAUS\nkey Enter\n" + ans("Enter") + "key Esc\n", result(0, "", "C:\\ZEICH", " 5")},
             {"open mode: PLAENE\\C does not open C.ZEV of the folder shown", 1, "C:\\ZEICH\\*.ZEV", ".ZEV",
              del(5) + "type PLAENE\\C\nkey Enter\n" + ans("Enter") + "key Enter\n" + ans("Enter") + "key Esc\n",
              result(0, "", "C:\\ZEICH", " 5 1")},
             // A file taken from the list is not put back when the focus returns.
             {"the list can be reached again after a file was taken", 1, zeich, ".HGL",
              "key Tab\nkey Enter\nkey Tab\nkey Down\nkey Enter\nkey Enter\n", result(1, "B.HGL", "C:\\ZEICH")},
             {"Esc cancels an empty name", 0, zeich, ".HGL", del(5) + "key Esc\n", result(0, "", "C:\\ZEICH")},
             {"a click on Abbrechen cancels an empty name", 0, zeich, ".HGL", del(5) + kClickAbbrechen,
              result(0, "", "C:\\ZEICH")},
             {"Esc cancels the edit again after haus.", 0, zeich, ".HGL", del(5) + "type haus.\nkey Enter\nkey Esc\n",
              result(0, "", "C:\\ZEICH")},
             {"nothing before the dot: .HGL is no valid name", 0, zeich, ".HGL",
              del(5) + "type c:\\zeich\\\nkey Enter\nkey Enter\n" + ans("Enter") + "key Esc\n",
              result(0, "", "C:\\ZEICH", " 4")},
             {"café typed, CAFÉ.ZEV listed: found without regard to case", 1, "C:\\ZEICH\\*.ZEV", ".zev",
              del(5) + "type café\nkey Enter\n", result(1, "CAF\x90.ZEV", "C:\\ZEICH")},
         });
}

// At 640 x 480: the file list's rows from y 208, 16 high, its entries from
// x 111 to 223; the directories list from x 255; "OK" at x 399 to 527, y
// 208 to 240.
std::string file_row(int r) { return "150 " + std::to_string(208 + 16 * (r - 1) + 8); }
std::string dir_row(int r) { return "300 " + std::to_string(208 + 16 * (r - 1) + 8); }
const char* const kClickOk = "click 460 224\n";

// The mouse in the lists: one click selects an entry (a file goes into the
// name at once), a double click opens or saves it as "OK" would, or
// changes into a directory or drive; whatever had the focus. Each script
// waits for the dialog to show first, as a user does: a press made before
// it is not one of its clicks.
TEST(Dialog, ClicksAndDoubleClicks) {
  Tree t;
  const std::string zeich = "C:\\ZEICH\\*.HGL";
  run_cases(
      t, {
             {"a double click on a file opens it", 1, zeich, ".HGL",
              "wait 100\nclick " + file_row(2) + "\nclick " + file_row(2) + "\n", result(1, "B.HGL", "C:\\ZEICH")},
             {"one click puts the file into the name, OK opens it", 1, zeich, ".HGL",
              "wait 100\nclick " + file_row(2) + "\nwait 600\n" + kClickOk, result(1, "B.HGL", "C:\\ZEICH")},
             {"one click, then Enter in the name field", 1, zeich, ".HGL",
              "wait 100\nclick " + file_row(1) + "\nwait 600\nclick 300 136\nkey Enter\n",
              result(1, "A.HGL", "C:\\ZEICH")},
             {"two slow clicks only select; the name is the one clicked last", 1, zeich, ".HGL",
              "wait 100\nclick " + file_row(1) + "\nwait 600\nclick " + file_row(1) + "\nwait 600\nclick " +
                  file_row(2) + "\nwait 600\n" + kClickOk,
              result(1, "B.HGL", "C:\\ZEICH")},
             {"a double click on a file in save mode asks before it overwrites", 0, zeich, ".HGL",
              "wait 100\nclick " + file_row(1) + "\nclick " + file_row(1) + "\n" + ans("j"),
              result(1, "A.HGL", "C:\\ZEICH", " 2")},
             {"a click on [leer] fills nothing", 1, "C:\\ZEICH\\*.TXT", ".TXT",
              "wait 100\nclick " + file_row(1) + "\nclick " + file_row(1) + "\nwait 600\nkey Esc\n",
              result(0, "", "C:\\ZEICH")},
             {"a double click on a directory changes into it", 1, zeich, ".HGL",
              "wait 100\nclick " + dir_row(2) + "\nclick " + dir_row(2) + "\nwait 600\nkey Esc\n",
              result(0, "", "C:\\ZEICH\\PLAN")},
             {"a double click on a drive changes to it", 1, zeich, ".HGL",
              "wait 100\nclick " + dir_row(4) + "\nclick " + dir_row(4) + "\nwait 600\nkey Esc\n", result(0, "", "D:")},
             {"a click on a directory only selects it", 1, zeich, ".HGL",
              "wait 100\nclick " + dir_row(2) + "\nwait 600\nkey Esc\n", result(0, "", "C:\\ZEICH")},
             {"a click in the list with the focus on OK", 1, zeich, ".HGL",
              "key Tab\nkey Tab\nkey Tab\nclick " + file_row(2) + "\nclick " + file_row(2) + "\n",
              result(1, "B.HGL", "C:\\ZEICH")},
         });
}

// A preset pattern or name shows selected: the first key typed replaces
// it, the cursor keys keep it. Esc cancels from every focus.
TEST(Dialog, PresetSelectedAndEscFromEveryFocus) {
  Tree t;
  const std::string zeich = "C:\\ZEICH\\*.HGL", haus = "C:\\ZEICH\\HAUS.HGL";
  run_cases(
      t,
      {
          {"a name typed over the pattern", 1, zeich, ".HGL", "type b.hgl\nkey Enter\n",
           result(1, "B.HGL", "C:\\ZEICH")},
          {"a name typed over the preset name", 0, haus, ".HGL", "type neu\nkey Enter\n",
           result(1, "NEU.HGL", "C:\\ZEICH")},
          {"Home keeps the preset", 0, haus, ".HGL", "key Home\ntype x\nkey Enter\n",
           result(1, "XHAUS.HGL", "C:\\ZEICH")},
          {"End keeps the preset", 0, haus, ".HGL", "key End\nkey Backspace\nkey Backspace\ntype ps\nkey Enter\n",
           result(1, "HAUS.HPS", "C:\\ZEICH")},
          {"the pattern left by a folder typed is selected again", 1, zeich, ".HGL",
           "type c:\\mith\\*.hgl\nkey Enter\ntype h\\haus\nkey Enter\nkey Enter\n" + ans("Enter") + "key Esc\n",
           result(0, "", "C:\\MITH\\H", " 1")},
          {"Esc in the name field", 1, zeich, ".HGL", "key Esc\n", result(0, "", "C:\\ZEICH")},
          {"Esc in the file list", 1, zeich, ".HGL", "key Tab\nkey Esc\n", result(0, "", "C:\\ZEICH")},
          {"Esc in the directories list", 1, zeich, ".HGL", "key Tab\nkey Tab\nkey Esc\n", result(0, "", "C:\\ZEICH")},
          {"Esc on OK", 1, zeich, ".HGL", "key Tab\nkey Tab\nkey Tab\nkey Esc\n", result(0, "", "C:\\ZEICH")},
          {"Esc on Abbrechen", 1, zeich, ".HGL", "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Esc\n",
           result(0, "", "C:\\ZEICH")},
          {"Esc after a click in a list", 0, zeich, ".HGL", "wait 100\nclick " + file_row(1) + "\nwait 600\nkey Esc\n",
           result(0, "", "C:\\ZEICH")},
          {"Shift+Tab goes back: from the file list to the name", 1, zeich, ".HGL",
           "key Tab\nkey ShiftTab\ntype b.hgl\nkey Enter\n", result(1, "B.HGL", "C:\\ZEICH")},
      });
}

// The save dialog offers its preset name and lists every file of the
// format's extension beside it.
TEST(Dialog, PresetNameListsTheFormatsFiles) {
  Tree t;
  auto r = t.run(0, "C:\\ZEICH\\HAUS.HGL", ".HGL", "key Esc\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(zevtest::read_file(t.host("c/prog/dat.lst")), "\xDC\r\n1\r\nA.HGL\r\nB.HGL\r\n\xDC\r\n2\r\n");
  // The existing file is still found for the overwrite question.
  r = t.run(0, "C:\\ZEICH\\B.HGL", ".HGL", "key Enter\n" + ans("n") + "key Esc\n");
  EXPECT_EQ(r.out, result(0, "", "C:\\ZEICH", " 2"));
}

// F1 shows the dialog's keys (box 9) in the name field, and F1 or H with
// the focus elsewhere; the dialog goes on as before.
TEST(Dialog, HelpBox) {
  Tree t;
  const std::string zeich = "C:\\ZEICH\\*.HGL";
  run_cases(t, {
                   {"F1 in the name field", 1, zeich, ".HGL", "key F1\n" + ans("Enter") + "type b.hgl\nkey Enter\n",
                    result(1, "B.HGL", "C:\\ZEICH", " 9")},
                   {"H in the file list", 1, zeich, ".HGL",
                    "key Tab\nkey H\n" + ans("Enter") + "key Down\nkey Enter\nkey Enter\n",
                    result(1, "B.HGL", "C:\\ZEICH", " 9")},
                   {"F1 on Abbrechen", 1, zeich, ".HGL",
                    "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey F1\n" + ans("Enter") + "key Enter\n",
                    result(0, "", "C:\\ZEICH", " 9")},
               });
}

// A folder whose DOS path is 246 characters long: a file name of 8 more
// makes a path of 255, one of 12 a path too long.
TEST(Dialog, PathTooLong) {
  Tree t;
  std::string host = t.host("c/lang"), dos = "C:\\LANG";
  ::mkdir(host.c_str(), 0777);
  for (int i = 0; i < 26; ++i) {
    host += "/abcdefgh";
    dos += "\\ABCDEFGH";
    ::mkdir(host.c_str(), 0777);
  }
  host += "/abcd";
  dos += "\\ABCD";
  ::mkdir(host.c_str(), 0777);
  ASSERT_EQ(dos.size(), 246u);
  // Below it a folder of 255 characters, and in that one a folder too deep.
  ::mkdir((host + "/abcdefgh").c_str(), 0777);
  ::mkdir((host + "/abcdefgh/x").c_str(), 0777);
  const std::string dos255 = dos + "\\ABCDEFGH";
  run_cases(t, {
                   {"255 characters", 0, dos + "\\*.HGL", ".HGL", del(5) + "type haus\nkey Enter\n",
                    result(1, "HAUS.HGL", dos)},
                   {"259 characters: box 7", 0, dos + "\\*.HGL", ".HGL",
                    del(5) + "type haus1234\nkey Enter\n" + ans("Enter") + "key Esc\n", result(0, "", dos, " 7")},
                   {"a folder too deep chosen in the list: box 7, the dialog stays where it was", 1, dos255 + "\\*.HGL",
                    ".HGL", "key Tab\nkey Tab\nkey Down\nkey Enter\n" + ans("Enter") + "wait 100\ntype a\n",
                    result(0, "", dos255, " 7")},
               });
}

TEST(Dialog, ListFileThatCannotBeWritten) {
  Tree t;
  ::mkdir(t.host("c/prog/dat.lst").c_str(), 0777);  // a folder in its place
  // Box 6 once; the dialog stays usable: a new name is saved, and it can
  // still be cancelled.
  run_cases(
      t, {
             {"a new name", 0, "C:\\ZEICH\\*.HGL", ".HGL", ans("Enter") + del(5) + "type neu\nkey Enter\n",
              result(1, "NEU.HGL", "C:\\ZEICH", " 6")},
             {"cancelled", 0, "C:\\ZEICH\\*.HGL", ".HGL", ans("Enter") + "key Esc\n", result(0, "", "C:\\ZEICH", " 6")},
         });
  EXPECT_TRUE(zevtest::file_exists(t.host("c/prog/verz.lst")));
}

TEST(Dialog, MissingBoxFile) {
  Tree t;
  ASSERT_EQ(::unlink(t.host("c/prog/datei.box").c_str()), 0);
  // The box carries the file-error text (too wide for its 40 blanks, so it
  // shows none), its Ok works and the dialog goes on.
  auto r = t.run(1, "C:\\ZEICH\\*.HGL", ".HGL", del(5) + "type fehlt\nkey Enter\n" + ans("Enter") + "key Esc\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Datei konnte nicht ge"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ok 0\nname \ndir C:\\ZEICH\ncwd C:\\PROG\n"), std::string::npos) << r.out;
}

// Lists are left in the program directory, which is current again.
TEST(Dialog, ListFilesStayInTheProgramDirectory) {
  Tree t;
  auto r = t.run(1, "C:\\ZEICH\\*.HGL", ".HGL", "key Esc\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(zevtest::read_file(t.host("c/prog/dat.lst")), "\xDC\r\n1\r\nA.HGL\r\nB.HGL\r\n\xDC\r\n2\r\n");
  EXPECT_EQ(zevtest::read_file(t.host("c/prog/verz.lst")), "\xDC\r\n1\r\n..\r\nPLAN\r\n[C:]\r\n[D:]\r\n\xDC\r\n2\r\n");
  EXPECT_FALSE(zevtest::file_exists(t.host("c/zeich/dat.lst")));
}

// A program directory that cannot be made current again ends the program
// with the run-time error report instead of returning elsewhere.
TEST(Dialog, ProgramDirectoryGone) {
  Tree t;
  ::mkdir(t.host("c/prog/gone").c_str(), 0777);
  auto r = t.run(1, "C:\\ZEICH\\*.HGL", ".HGL", ans("Enter") + "key Esc\n", "gone");
  EXPECT_EQ(r.out.find("ok "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Runtime error 3 at "), std::string::npos) << r.out;
  EXPECT_EQ(r.exit_code, 3) << r.err;
}

TEST(DialogParts, JoinAndDirectoryText) {
  EXPECT_EQ(dialog::pfad("C:", "HAUS.ZEV"), "C:\\HAUS.ZEV");
  EXPECT_EQ(dialog::pfad("C:\\", "HAUS.ZEV"), "C:\\HAUS.ZEV");
  EXPECT_EQ(dialog::pfad("D:\\PLAENE", "HAUS.HGL"), "D:\\PLAENE\\HAUS.HGL");
  EXPECT_EQ(dialog::pfad("", "dat.lst"), "dat.lst");

  uitest::start_headless();
  struct Case {
    size_t length;
    bool full;
  };
  for (const Case& c : {Case{37, true}, Case{38, false}, Case{40, false}, Case{41, false}}) {
    std::string d = "C:\\";
    while (d.size() < c.length) d += static_cast<char>('A' + d.size() % 26);
    std::string shown = dialog::verzeichnis_text(d);
    if (c.full) {
      EXPECT_EQ(shown, d);
    } else {
      EXPECT_EQ(shown, d.substr(0, 12) + " ... " + d.substr(d.size() - 13)) << c.length;
    }
    EXPECT_LE(shown.size(), 37u);
  }
}

// The boxes of the dialog and of the save and open programs fit the widths
// their callers give them.
TEST(DialogParts, BoxTextsFit) {
  uitest::start_headless();
  struct Case {
    const char* file;
    const char* number;
    int blanks;
  };
  const Case cases[] = {
      {"datei.box", "5", 40},     {"datei.box", "6", 40},     {"datei.box", "7", 40},     {"datei.box", "8", 40},
      {"ZEVANORT.box", "23", 43}, {"ZEVANORT.box", "24", 43}, {"ZEVANORT.box", "25", 43}, {"ZEVANORT.box", "26", 43},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.number);
    boxen::boxles(c.number, zevtest::progdir() + "/" + c.file);
    EXPECT_EQ(boxen::box_result, 0);
    EXPECT_GT(boxen::box_text.count, 0);
    EXPECT_LE(boxen::box_text.count, 12);
    for (int i = 1; i <= boxen::box_text.count; ++i)
      EXPECT_LT(graph::text_width(boxen::box_text.lines[i]), c.blanks * graph::text_width(" "))
          << boxen::box_text.lines[i];
  }
}

}  // namespace
