// Every program that writes, run as a real child process against an
// emulated disk that fills up in the middle of its output: nothing is
// reported as done. A program that stops gives the run-time error report
// with its code (a converter's exit code is not 0) and leaves no half work
// file; one that goes on says so (the save program in a box in its window,
// the batch runner on its console) and keeps the user's old file; no
// temporary file is left behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <set>

#include "platform/dos/disk.h"
#include "support/progtest.h"
#include "ui/uitest.h"

namespace {

using zevtest::TempDir;

const char* const kMouseTable = "640\r\n448\r\n240\r\n160\r\n1\r\n";

// A drawing of n line records across the mouse tablet.
std::string drawing(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "L\r\n" + std::to_string(i % 240) + "\r\n" + std::to_string(i % 160) + "\r\n" + std::to_string(239 - i % 240) +
         "\r\n" + std::to_string(159 - i % 160) + "\r\n";
  return s;
}

// Every file below a folder, by its path relative to it.
void list_tree(const std::string& root, const std::string& rel, std::set<std::string>* out) {
  DIR* d = ::opendir((root + "/" + rel).c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string path = rel.empty() ? n : rel + "/" + n;
    struct stat st {};
    if (::stat((root + "/" + path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) list_tree(root, path, out);
    else out->insert(path);
  }
  ::closedir(d);
}

// One program on a filling disk. Paths are relative to a temporary root R;
// the program is copied into `dir` and runs there. In drives, R stands for
// the root's host path.
struct Row {
  const char* what;
  const char* program;
  const char* dir;
  std::string drives;
  std::map<std::string, std::string> files;  // laid out before the run
  std::vector<std::string> args;             // command line (host tools)
  std::string script;                        // headless input; "shot box.png" is compared
  int exit_code;
  std::string said;                         // a line on standard output or error
  std::map<std::string, std::string> kept;  // files that hold these bytes afterwards
  std::set<std::string> made;               // files the run may add (besides those named in kept)
  std::string golden;                       // picture of the box the program shows (tests/<folder>/golden)
};

// Runs a row in a fresh temporary root and checks what it left.
void check(const Row& row) {
  SCOPED_TRACE(row.what);
  TempDir tmp;
  const std::string root = zevtest::real_path(tmp.path());
  auto at = [&](const std::string& rel) { return root + "/" + rel; };
  for (const auto& [rel, bytes] : row.files) {
    if (rel.find('/') != std::string::npos) zevtest::run({"/bin/mkdir", "-p", at(rel.substr(0, rel.rfind('/')))}, "/");
    zevtest::write_file(at(rel), bytes);
  }
  ASSERT_EQ(zevtest::install(at(row.dir), {row.program, "ZEVANORT.box", "datei.box"}), "");
  std::string drives = row.drives;
  for (size_t p; (p = drives.find("%R")) != std::string::npos;) drives.replace(p, 2, root);
  std::string script = row.script;
  if (size_t p = script.find("shot box.png"); p != std::string::npos) script.replace(p, 12, "shot " + at("box.png"));
  zevtest::write_file(at("s.txt"), script);
  std::set<std::string> before;
  list_tree(root, "", &before);
  std::vector<std::string> argv = {at(std::string(row.dir) + "/" + row.program)};
  argv.insert(argv.end(), row.args.begin(), row.args.end());
  auto r = zevtest::run(argv, at(row.dir), "", zevtest::headless_env(at("s.txt"), drives));

  EXPECT_EQ(r.exit_code, row.exit_code) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find(row.said), std::string::npos) << r.out << r.err;
  for (const auto& [rel, bytes] : row.kept) EXPECT_TRUE(zevtest::read_file(at(rel)) == bytes) << rel;
  std::set<std::string> after;
  list_tree(root, "", &after);
  // An emulated disk's ledger of its free bytes is its own, as a FAT is.
  auto ledger = [](const std::string& f) { return f.substr(f.rfind('/') + 1) == dos::disk::kLedger; };
  for (const std::string& f : after)
    if (!before.count(f) && !row.kept.count(f) && !row.made.count(f) && f != "box.png" && !ledger(f))
      ADD_FAILURE() << f << " is left behind";
  if (!row.golden.empty()) {
    const std::string folder = row.golden.substr(0, row.golden.find('/'));
    EXPECT_EQ(uitest::compare_golden(at("box.png"), folder, row.golden.substr(folder.size() + 1)), "");
  }
}

TEST(FullDisk, NothingIsReportedAsDone) {
  const std::string big = drawing(1500);  // every converter writes more than 2000 bytes of it
  const std::map<std::string, std::string> chain = {
      {"p/start.inf", "1\r\n"}, {"p/table.inf", kMouseTable}, {"p/zev.tmp", big}};
  // The program directory p on a disk of 2000 free bytes.
  const std::string small_p = "C=%R;E=%R/p:1457664:2000";
  const std::string runtime_101 = "Runtime error 101 at ";

  // speicher: C:\ZIEL holds the user's HAUS.HGL; p is the program directory.
  const std::string old_hgl = "die alten Bytes\r\n";
  const std::string hgl(3000, 'H');
  auto save_files = [&](const std::string& program_dir) {
    return std::map<std::string, std::string>{
        {"p/start.inf", "1\r\n"}, {"p/speich.inf", "HAUS\r\n"}, {"p/verz.inf", "D:\\\r\n" + program_dir + "\r\n"},
        {"p/hpgl.tmp", hgl},      {"p/zev.tmp", big},           {"d/HAUS.HGL", old_hgl}};
  };
  // HPGL, OK; the dialog's HAUS.HGL; "Ja" to replace it; the box; then
  // "Beenden" with the warning left by Esc.
  const std::string save_hpgl =
      "wait 1500\nclick 154 207\nwait 300\ntype o\nwait 1500\nkey Enter\nwait 1500\ntype j\n"
      "wait 1500\nshot box.png\nwait 100\nkey Enter\nwait 1500\ntype b\nwait 1500\nkey Esc\n";

  const Row rows[] = {
      {"brelvo", "brelvo", "p", small_p, chain, {}, "", 101, runtime_101, {}, {}, ""},
      {"tamor", "tamor", "p", small_p, chain, {}, "", 101, runtime_101, {}, {}, ""},
      {"kelin", "kelin", "p", small_p, chain, {}, "", 101, runtime_101, {}, {}, ""},
      // The TIFF driver tests the room for the page before it writes.
      {"sordan", "sordan", "p", small_p, chain, {}, "", 2, "Fehler : -3 aufgetreten!", {}, {}, ""},
      {"pivel", "pivel", "p", "C=%R;E=%R/p:1457664:300", chain, {}, "", 101, runtime_101, {}, {}, ""},
      // Less than 3,000,000 bytes free: "0", of which the disk takes the
      // first byte only; the run stops either way.
      {"nuvrak",
       "nuvrak",
       "p",
       "C=%R;E=%R/p:1457664:1",
       {{"p/start.inf", "1\r\n"}},
       {},
       "",
       101,
       runtime_101,
       {},
       {"p/sp.inf"},
       ""},
      {"oeffnen, a new drawing",
       "oeffnen",
       "p",
       "C=%R;E=%R/p:1457664:1",
       {{"p/start.inf", "1\r\n"}},
       {},
       "wait 1500\ntype n\n",
       101,
       runtime_101,
       {},
       {"p/oef.inf"},
       ""},
      // The drawing opened fills the disk when it is saved as zev.tmp;
      // speich.inf keeps the "?" written first, so nothing is converted.
      {"tablet, saving",
       "tablet",
       "p",
       "C=%R;E=%R/p:1457664:2000",
       {{"p/start.inf", "1\r\n"}, {"p/table.inf", kMouseTable}, {"p/oef.inf", "C:\\PLAN.ZEV\r\n"}, {"PLAN.ZEV", big}},
       {},
       "wait 100\nkey s\nwait 100\nkey Enter\n",
       101,
       runtime_101,
       {{"p/speich.inf", "?\r\n"}},
       {"p/zev.tmp"},
       ""},
      {"speicher, the user's drive full",
       "speicher",
       "p",
       "C=%R;D=%R/d:1457664:2000",
       save_files("C:\\P"),
       {},
       save_hpgl,
       0,
       "",
       {{"d/HAUS.HGL", old_hgl}},
       {"p/dat.lst", "p/verz.lst"},
       "programs/speicher_box7.png"},
      // The program directory full: the dialog's lists cannot be written
      // (box 6 of datei.box); the save itself goes on to another drive.
      {"speicher, the lists' drive full",
       "speicher",
       "p",
       "C=%R;E=%R/p:1457664:10;D=%R/d",
       save_files("E:\\"),
       {},
       "wait 1500\nclick 154 207\nwait 300\ntype o\nwait 1500\nshot box.png\nwait 100\nkey Enter\n"
       "wait 1500\nkey Enter\nwait 1500\ntype j\nwait 1500\ntype b\nwait 1500\nkey Esc\n",
       0,
       "",
       {{"d/HAUS.HGL", hgl}},
       {},
       "reliability/speicher_lists_full.png"},
      {"setup, table.inf",
       "setup",
       "p",
       "C=%R/p:100000000:10",
       {{"p/table.inf", "100\r\n100\r\n100\r\n100\r\n0\r\n"}},
       {},
       "wait 1000\ntype K\nwait 1000\ntype M\n",
       101,
       "Runtime error 101 at table.inf",
       {{"p/table.inf", "100\r\n100\r\n100\r\n100\r\n0\r\n"}},
       {},
       ""},
      // The launcher's hand-over files: verz.inf (E:\ twice) fits, start.inf
      // does not, and the run stops before any program is started.
      {"the launcher",
       "zevanort",
       "p",
       "C=%R;E=%R/p:1457664:10",
       {{"p/VERKNUPF.RZB", zevtest::read_file(zevtest::progdir() + "/VERKNUPF.RZB")}},
       {},
       "",
       101,
       runtime_101,
       {{"p/verz.inf", "E:\\\r\nE:\\\r\n"}},
       {"p/start.inf", "p/zevanort.lck"},
       ""},
      {"zevconv",
       "zevconv",
       "p",
       "C=/;E=%R/out:1457664:20000",
       {{"p/plan.zev", drawing(4000)}, {"out/x", ""}},
       {"-f", "dxf", "-t", zevtest::progdir() + "/table.inf", "-o", "../out", "plan.zev"},
       "",
       1,
       "plan.zev: DXF nicht geschrieben: Schreibfehler, DOS-Fehler 39",
       {},
       {},
       ""},
      // zevbat says so and goes on with the next line; the old file stays.
      {"zevbat",
       "zevbat",
       "p",
       "C=%R;E=%R/e:1457664:100",
       {{"p/I.BAT", "@echo off\r\ncopy C:\\P\\GROSS.DAT E:\\\r\necho weiter\r\n"},
        {"p/GROSS.DAT", std::string(5000, 'G')},
        {"e/GROSS.DAT", "alt"}},
       {"I.BAT"},
       "",
       0,
       "Nicht genug Speicherplatz auf dem Datenträger - E:\\GROSS.DAT\n"
       "        0 Datei(en) kopiert\nweiter\n",
       {{"e/GROSS.DAT", "alt"}},
       {},
       ""},
  };
  for (const Row& row : rows) check(row);
}

// The tracing program writes zev.tmp beside the old one and puts it in its
// place only when it is whole: a full disk leaves the last run's drawing
// and the drawing opened as they were, with the run time's report, and
// nothing of the new file behind. Saving and leaving without saving alike.
TEST(FullDisk, TheTracingProgramKeepsTheOldDrawing) {
  const std::string big = drawing(1500), old = "L\r\n1\r\n2\r\n3\r\n4\r\n";
  const std::map<std::string, std::string> files = {{"p/start.inf", "1\r\n"},
                                                    {"p/table.inf", kMouseTable},
                                                    {"p/oef.inf", "C:\\PLAN.ZEV\r\n"},
                                                    {"p/zev.tmp", old},
                                                    {"PLAN.ZEV", big}};
  const std::map<std::string, std::string> kept = {{"p/speich.inf", "?\r\n"}, {"p/zev.tmp", old}, {"PLAN.ZEV", big}};
  const std::string small_p = "C=%R;E=%R/p:1457664:2000";
  const Row rows[] = {
      {"tablet, saving",
       "tablet",
       "p",
       small_p,
       files,
       {},
       "wait 100\nkey s\nwait 100\nkey Enter\n",
       101,
       "Runtime error 101 at zev.tmp",
       kept,
       {},
       ""},
      // A line traced, then "Ende" and "Ja": the drawing goes to zev.tmp.
      {"tablet, leaving",
       "tablet",
       "p",
       small_p,
       files,
       {},
       "wait 100\nclick 300 200\nclick 306 200\nkey Esc\nkey e\nwait 100\nkey j\n",
       101,
       "Runtime error 101 at zev.tmp",
       kept,
       {},
       ""},
  };
  for (const Row& row : rows) check(row);
}

}  // namespace
