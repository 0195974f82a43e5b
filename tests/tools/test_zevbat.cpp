// zevbat as a program: batch files of each command on temporary drives,
// failures that let the run go on, a batch file that tries to leave the
// drives, and the whole installation: setup writes i.bat, zevbat runs it
// into a folder on a second drive, and the launcher started there finds its
// program directory and starts nuvrak from it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/progtest.h"

namespace {

using zevtest::TempDir;

// Drive C is the folder c of a temporary tree, D the folder d.
struct Tree {
  TempDir tmp;
  std::string c = tmp.file("c"), d = tmp.file("d");
  std::string drives = "C=" + c + ";D=" + d;
  Tree() {
    ::mkdir(c.c_str(), 0755);
    ::mkdir(d.c_str(), 0755);
  }
  // Writes the batch to drive C as t.bat and runs it with C's folder as the working directory
  // unless cwd names another. The drives text is read only at this call, so a test may change it
  // after building the tree.
  zevtest::RunResult zevbat(const std::string& batch, const std::string& cwd = "") {
    zevtest::write_file(c + "/t.bat", batch);
    return zevtest::run({zevtest::progdir() + "/zevbat", "t.bat"}, cwd.empty() ? c : cwd, "",
                        {{"ZEVANORT_DRIVES", drives}});
  }
};

// Each line is copied and closed with CR LF, so the pointers need to live only until the call
// returns.
std::string bat(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

// Permission bits without the file type. A missing file gives 0, so a check that a bit is off
// passes for it too and needs a check of the file's contents beside it.
mode_t mode_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// One batch goes through the commands so that the effect of each shows in later output or prompts,
// and the whole output is compared at once. There is no host file prog.exe: copy has to find prog
// under that name.
TEST(Zevbat, EachCommand) {
  Tree t;
  zevtest::write_file(t.c + "/a.txt", "Hallo\r\n");
  zevtest::write_file(t.c + "/prog", "#!/bin/sh\necho prog\n");
  ::chmod((t.c + "/prog").c_str(), 0755);
  auto r = t.zevbat(bat({"echo Ich beginne",
                         "md D:\\ZIEL",
                         "copy a.txt D:\\ZIEL",
                         "copy a.txt D:\\ZIEL\\B.TXT",
                         "copy prog.exe D:\\ZIEL",
                         "echo",
                         "echo off",
                         "echo",
                         "D:",
                         "cd \\",
                         "cd ZIEL",
                         "cd",
                         "echo on",
                         "rem nichts",
                         ":marke",
                         "@echo still",
                         "cd C:",
                         "echo  zwei  Blanks ",
                         "ECHO OFF",
                         "echo Ende"}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // With echo on, a command is shown after an empty line and the prompt; the label is not shown,
  // nor is a line starting with "@". A bare cd prints the current folder, and "cd C:" prints that
  // of C without leaving D, as the next prompt proves. Of "echo  zwei  Blanks " one blank after
  // echo and the one at the end are dropped, the others stay.
  EXPECT_EQ(r.out,
            "\nC:\\>echo Ich beginne\nIch beginne\n"
            "\nC:\\>md D:\\ZIEL\n"
            "\nC:\\>copy a.txt D:\\ZIEL\n        1 Datei(en) kopiert\n"
            "\nC:\\>copy a.txt D:\\ZIEL\\B.TXT\n        1 Datei(en) kopiert\n"
            "\nC:\\>copy prog.exe D:\\ZIEL\n        1 Datei(en) kopiert\n"
            "\nC:\\>echo\nECHO ist eingeschaltet\n"
            "\nC:\\>echo off\n"
            "ECHO ist ausgeschaltet\n"
            "D:\\ZIEL\n"
            "\nD:\\ZIEL>rem nichts\n"
            "still\n"
            "\nD:\\ZIEL>cd C:\nC:\\\n"
            "\nD:\\ZIEL>echo  zwei  Blanks\n zwei  Blanks\n"
            "\nD:\\ZIEL>ECHO OFF\n"
            "Ende\n");
  EXPECT_EQ(zevtest::read_file(t.d + "/ZIEL/a.txt"), "Hallo\r\n");
  EXPECT_EQ(zevtest::read_file(t.d + "/ZIEL/B.TXT"), "Hallo\r\n");
  // The program arrives under its host name, runnable.
  EXPECT_EQ(zevtest::read_file(t.d + "/ZIEL/prog"), "#!/bin/sh\necho prog\n");
  EXPECT_NE(mode_of(t.d + "/ZIEL/prog") & 0100, 0u);
  EXPECT_EQ(mode_of(t.d + "/ZIEL/a.txt") & 0111, 0u);
}

// Each case runs its line between "echo off" and "echo weiter" in a new tree, so a failure can
// neither stop the batch nor spoil the next case. The files are compared afterwards because a
// refused copy must not have touched its target.
TEST(Zevbat, AFailedCommandIsReportedAndTheRunGoesOn) {
  struct Case {
    const char* name;
    std::string drives;  // empty: C and D of the tree
    const char* line;
    std::string said;  // what the command prints, without its echo
  };
  // Four cases reach the source file again by different ways: its own name, its folder, a second
  // drive letter on the same folder, and a symbolic link. Comparing the names as typed would catch
  // only the first, so the program has to recognise the host file itself.
  const Case cases[] = {
      {"a missing file", "", "copy fehlt.txt D:\\", "Datei nicht gefunden - fehlt.txt\n        0 Datei(en) kopiert\n"},
      {"an unknown command", "", "format c:", "Befehl oder Dateiname nicht gefunden\n"},
      {"a program of the host", "", "sh -c true", "Befehl oder Dateiname nicht gefunden\n"},
      {"a drive that does not exist", "", "Q:", "Ungültige Laufwerksangabe\n"},
      {"cd to a missing folder", "", "cd NIRGENDS", "Ungültiges Verzeichnis\n"},
      {"md of a folder that exists", "", "md SUB", "Verzeichnis kann nicht erstellt werden\n"},
      {"md without a name", "", "md", "Erforderlicher Parameter fehlt\n"},
      {"copy onto itself", "", "copy a.txt a.txt",
       "Datei kann nicht auf sich selbst kopiert werden\n        0 Datei(en) kopiert\n"},
      {"copy into its own folder", "", "copy a.txt C:\\",
       "Datei kann nicht auf sich selbst kopiert werden\n        0 Datei(en) kopiert\n"},
      {"copy onto itself through another drive", "C=%C;D=%C/SUB;E=%C", "copy a.txt E:\\",
       "Datei kann nicht auf sich selbst kopiert werden\n        0 Datei(en) kopiert\n"},
      {"copy onto itself through a link", "", "copy a.txt SUB\\LINK.TXT",
       "Datei kann nicht auf sich selbst kopiert werden\n        0 Datei(en) kopiert\n"},
      {"a disk too small", "C=%C;D=%D:1457664:50", "copy a.txt D:\\",
       "Nicht genug Speicherplatz auf dem Datenträger - D:\\a.txt\n        0 Datei(en) kopiert\n"},
      {"a read-only target", "", "copy a.txt SUB\\RO.TXT",
       "Zugriff verweigert - SUB\\RO.TXT\n        0 Datei(en) kopiert\n"},
      {"a target folder that does not exist", "", "copy a.txt D:\\NIRGENDS\\A.TXT",
       "Fehler beim Anlegen der Datei - D:\\NIRGENDS\\A.TXT\n        0 Datei(en) kopiert\n"},
  };
  // Its 100 bytes are more than the 50 left on drive D in the case of the small disk.
  const std::string text(100, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t;
    zevtest::write_file(t.c + "/a.txt", text);
    ::mkdir((t.c + "/SUB").c_str(), 0755);
    // The link's target counts from the link's own folder, so it leads to a.txt in C's top folder.
    ASSERT_EQ(::symlink("../a.txt", (t.c + "/SUB/LINK.TXT").c_str()), 0);
    zevtest::write_file(t.c + "/SUB/RO.TXT", "alt");
    ::chmod((t.c + "/SUB/RO.TXT").c_str(), 0444);
    // The small disk case meets this older file under the target's name; the refused copy must
    // leave it as it was.
    zevtest::write_file(t.d + "/a.txt", "alt");
    if (!c.drives.empty()) {
      t.drives = c.drives;
      // The table is built before the tree, whose paths are new for each case; %C and %D stand for
      // them until now.
      for (size_t p; (p = t.drives.find("%C")) != std::string::npos;) t.drives.replace(p, 2, t.c);
      for (size_t p; (p = t.drives.find("%D")) != std::string::npos;) t.drives.replace(p, 2, t.d);
    }
    auto r = t.zevbat(bat({"echo off", c.line, "echo weiter"}));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // "echo off" is itself still shown, as echo is on when a batch begins. After it only messages
    // appear.
    EXPECT_EQ(r.out, "\nC:\\>echo off\n" + c.said + "weiter\n");
    // Nothing was emptied or half written, and no temporary file is left.
    EXPECT_EQ(zevtest::read_file(t.c + "/a.txt"), text);
    EXPECT_EQ(zevtest::read_file(t.d + "/a.txt"), "alt");
    EXPECT_EQ(zevtest::read_file(t.c + "/SUB/RO.TXT"), "alt");
    for (const std::string& dir : {t.c, t.d, t.c + "/SUB"}) EXPECT_EQ(zevtest::temp_files(dir).size(), 0u) << dir;
  }
}

TEST(Zevbat, ABatchFileStaysOnTheDrives) {
  Tree t;
  TempDir outside;
  outside.write("geheim.txt", "geheim");
  ASSERT_EQ(::symlink(outside.path().c_str(), (t.c + "/RAUS").c_str()), 0);
  const std::string out = outside.path();
  // The strings made here with c_str() live until the end of this whole statement, long enough for
  // bat to copy them.
  auto r =
      t.zevbat(bat({"echo off", ("copy " + out + "/geheim.txt C:\\").c_str(),
                    "copy ..\\..\\..\\..\\..\\..\\etc\\hostname C:\\", "copy RAUS\\geheim.txt C:\\",
                    ("copy t.bat " + out).c_str(), "copy t.bat RAUS\\T.BAT", "cd ..\\..\\..\\..", "md ..\\..\\HOCH",
                    "echo %PATH% $(touch x) `touch y`", ("sh -c \"touch " + out + "/z\"").c_str(), "echo weiter"}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The text must come out exactly as written: no variable is replaced and no shell gets to see
  // it.
  EXPECT_NE(r.out.find("%PATH% $(touch x) `touch y`\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("weiter\n"), std::string::npos);
  EXPECT_EQ(r.out.find("1 Datei(en) kopiert"), std::string::npos) << r.out;
  // Nothing came in from outside and nothing went out.
  auto ls = zevtest::run({"/bin/ls", "-A", out}, t.c);
  // -A lists names with a leading dot too, so a leftover of any name would show, and so would
  // t.bat, T.BAT or the z of the sh line.
  EXPECT_EQ(ls.out, "geheim.txt\n");
  EXPECT_FALSE(zevtest::file_exists(t.c + "/geheim.txt"));
  EXPECT_FALSE(zevtest::file_exists(t.c + "/hostname"));
  EXPECT_FALSE(zevtest::file_exists(t.tmp.file("HOCH")));
  // A shell running the echo line in C's folder would have left x and y there.
  EXPECT_FALSE(zevtest::file_exists(t.c + "/x"));
  EXPECT_FALSE(zevtest::file_exists(t.c + "/y"));
}

// setup run from a copy of the program directory on drive C writes i.bat
// for D:\ZEVANORT; zevbat runs it; the launcher started in the new folder
// finds its marker file there and starts nuvrak from it.
TEST(Zevbat, InstallsWhatSetupWrote) {
  Tree t;
  // Sizes are given for both drives; the last number is the room left, as the 50 is in the small
  // disk case above.
  t.drives = "C=" + t.c + ":1000000000:500000000;D=" + t.d + ":1000000000:500000000";
  // The "/." copies what is in the folder, not the folder itself, and -a keeps the execute bits
  // that setup and zevbat need to be started from C.
  ASSERT_EQ(zevtest::run({"/bin/cp", "-a", zevtest::progdir() + "/.", t.c}, t.c).exit_code, 0);
  std::string script = "wait 1000\ntype I\n";
  // Del empties the name field before the new folder is typed; eleven presses are enough for
  // C:\ZEVANORT, which has 11 characters. The waits give each box time to show before its key
  // comes.
  for (int i = 0; i < 11; ++i) script += "wait 1000\nkey Del\n";
  script += "wait 1000\ntype D:\\ZEVANORT\nwait 1000\nkey Enter\nwait 1000\ntype M\nwait 1000\ntype O\n";
  zevtest::write_file(t.tmp.file("setup.txt"), script);
  auto s = zevtest::run({t.c + "/setup"}, t.c, "", zevtest::headless_env(t.tmp.file("setup.txt"), t.drives));
  ASSERT_EQ(s.exit_code, 0) << s.err;
  ASSERT_TRUE(zevtest::file_exists(t.c + "/i.bat"));

  // Started directly and not through Tree::zevbat, as the batch is the one setup wrote and the
  // program is the copy on C.
  auto r = zevtest::run({t.c + "/zevbat", "i.bat"}, t.c, "", {{"ZEVANORT_DRIVES", t.drives}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // rfind from position 0 can match only at the very start, so this asks whether the output begins
  // with the text. The prompt before the first copy shows that the batch has switched echo on
  // again by then.
  EXPECT_EQ(
      r.out.rfind("\nC:\\>echo off\nIch erstelle Unterverzeichnis\nIch kopiere jetzt alle notwendigen Dateien in das "
                  "Zielverzeichnis\n\nC:\\>copy ZEVANORT.txt D:\\ZEVANORT\n        1 Datei(en) kopiert\n",
                  0),
      0u)
      << r.out;
  // Files only the DOS build had are reported and passed over.
  for (const char* missing : {"herc.bgi", "egavga.bgi", "trip.chr", "menu.rzb"})
    EXPECT_NE(r.out.find(std::string("Datei nicht gefunden - ") + missing + "\n"), std::string::npos) << missing;
  // The prompt shows that the batch has moved to the new folder before its closing words.
  EXPECT_NE(r.out.find("\nD:\\ZEVANORT>echo off\nInstallation beendet\nBitte laden Sie zuerst Ihren Treiber "
                       "für Ihre/n Digitizer/Maus\nund starten Sie dann das Programm ZEVANORT\n"),
            std::string::npos)
      << r.out;
  const std::string p = t.d + "/ZEVANORT";
  for (const char* f : {"zevanort", "nuvrak", "brelvo", "tamor", "kelin", "sordan", "pivel", "setup"}) {
    SCOPED_TRACE(f);
    // Compared with the build, not with the copy on C, so that both steps of copying are covered.
    EXPECT_EQ(zevtest::read_file(p + "/" + f), zevtest::read_file(zevtest::progdir() + "/" + f));
    EXPECT_NE(mode_of(p + "/" + f) & 0100, 0u);
  }
  // Compared with C, because i.bat came into being there when setup ran.
  for (const char* f : {"ZEVANORT.box", "datei.box", "ZEVANORT.txt", "handbuch.txt", "i.bat", "table.inf"})
    EXPECT_EQ(zevtest::read_file(p + "/" + f), zevtest::read_file(t.c + "/" + f)) << f;
  // The file is in capitals on C and arrives in small letters, which are two different names on a
  // host that tells case apart.
  EXPECT_EQ(zevtest::read_file(p + "/verknupf.rzb"), zevtest::read_file(t.c + "/VERKNUPF.RZB"));
  EXPECT_EQ(zevtest::read_file(p + "/table.inf"), "640\r\n448\r\n240\r\n160\r\n1\r\n");

  // The launcher in the new folder, on a machine without a mouse driver:
  // nuvrak, started from there, stops the run with box 14.
  TempDir scripts;
  scripts.write("nuvrak.txt", "wait 500\nshot " + scripts.file("nuvrak.png") + "\nkey Enter\n");
  // An empty value removes ZEVANORT_PATH from the environment, so a value set by the caller cannot
  // show the launcher the way to its program directory.
  auto l = zevtest::run({p + "/zevanort"}, p, "",
                        {{"ZEVANORT_VIDEO", "headless"},
                         {"ZEVANORT_SCRIPT", scripts.file("nuvrak.txt")},
                         {"ZEVANORT_GRAPHICS", "vga"},
                         {"ZEVANORT_DRIVES", t.drives},
                         {"ZEVANORT_MOUSE", "off"},
                         {"ZEVANORT_PATH", ""}});
  EXPECT_EQ(l.exit_code, 0) << l.err;
  // Program directory and start directory are the same here, as the launcher is started in its own
  // folder.
  EXPECT_EQ(zevtest::read_file(p + "/verz.inf"), "D:\\ZEVANORT\r\nD:\\ZEVANORT\r\n");
  // runfiles.h counts sp.inf and verz.inf among the files deleted after a run that passed the
  // disk-space check. That both can still be read fits a run which ended earlier.
  EXPECT_EQ(zevtest::read_file(p + "/sp.inf"), "0\r\n");
  EXPECT_EQ(zevtest::read_file(p + "/start.inf"), "0\r\n");
  // The picture comes from the script's shot line, so it proves that a program got as far as
  // reading the script.
  EXPECT_TRUE(scripts.exists("nuvrak.png"));
}

// Installing into the folder setup runs from: every copy would land on its
// own source, and each is refused; no file is emptied.
TEST(Zevbat, InstallIntoTheSourceFolderEmptiesNothing) {
  Tree t;
  t.drives = "C=" + t.c + ":1000000000:500000000";
  const std::string p = t.c + "/ZEVANORT";
  ::mkdir(p.c_str(), 0755);
  ASSERT_EQ(zevtest::run({"/bin/cp", "-a", zevtest::progdir() + "/.", p}, t.c).exit_code, 0);
  // No Del and no typed name this time: Enter takes the preset, C:\ZEVANORT, which is the folder
  // setup itself runs from.
  zevtest::write_file(t.tmp.file("setup.txt"),
                      "wait 1000\ntype I\nwait 1000\nkey Enter\nwait 1000\ntype M\n"
                      "wait 1000\ntype O\n");
  auto s = zevtest::run({p + "/setup"}, p, "", zevtest::headless_env(t.tmp.file("setup.txt"), t.drives));
  ASSERT_EQ(s.exit_code, 0) << s.err;
  // Kept before the run, because the batch also copies i.bat, the very file zevbat is reading, and
  // the build has none to compare with.
  const std::string batch = zevtest::read_file(p + "/i.bat");
  auto r = zevtest::run({p + "/zevbat", "i.bat"}, p, "", {{"ZEVANORT_DRIVES", t.drives}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The folder is there already, so md fails, and the batch has to go on to the copies all the
  // same.
  EXPECT_NE(r.out.find("Verzeichnis kann nicht erstellt werden\n"), std::string::npos);
  // Not one copy may succeed, since every target is its own source.
  EXPECT_EQ(r.out.find("1 Datei(en) kopiert"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nC:\\ZEVANORT>copy tamor.exe C:\\ZEVANORT\nDatei kann nicht auf sich selbst kopiert "
                       "werden\n"),
            std::string::npos)
      << r.out;
  // Programs and data files must still equal the build, byte for byte; a copy that opened its
  // target before comparing would have emptied them.
  for (const char* f : {"zevanort", "tamor", "setup", "zevbat", "ZEVANORT.box", "handbuch.txt"})
    EXPECT_EQ(zevtest::read_file(p + "/" + f), zevtest::read_file(zevtest::progdir() + "/" + f)) << f;
  EXPECT_EQ(zevtest::read_file(p + "/i.bat"), batch);
}

// Two different failures with exit codes of their own: 1 when the named batch file does not exist,
// with the message on standard output, and 2 when no name is given. Tree::zevbat is of no use
// here, as it would write a batch file first.
TEST(Zevbat, WithoutABatchFile) {
  Tree t;
  auto r = zevtest::run({zevtest::progdir() + "/zevbat", "FEHLT.BAT"}, t.c, "", {{"ZEVANORT_DRIVES", t.drives}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "Stapelverarbeitungsdatei nicht gefunden - FEHLT.BAT\n");
  r = zevtest::run({zevtest::progdir() + "/zevbat"}, t.c, "", {{"ZEVANORT_DRIVES", t.drives}});
  EXPECT_EQ(r.exit_code, 2);
}

}  // namespace
