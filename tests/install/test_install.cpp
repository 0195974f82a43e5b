// The suite as installed: cmake --install into a temporary DESTDIR, the tree
// made read-only, and the installed commands run by users who are not root
// (through setpriv, each with a HOME of their own) from folders of their
// own. The whole chain saves a drawing there in all six formats while the
// run's files go to the user's own program directory; a second user gets
// one of their own; an unsafe program directory is refused; a new
// installation renews the links and keeps what the user changed. The
// desktop entry, the metainfo and the manual pages pass their linters.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/progtest.h"
#include "support/runfiles.h"
#include "support/tablet.h"

namespace fs = std::filesystem;

namespace {

using zevtest::converted;
using zevtest::Converter;
using zevtest::kConverters;
using zevtest::kRunFiles;
using zevtest::TempDir;
using namespace zevtest::script;
using zevtest::tablet::kEveryFigure;
using zevtest::tablet::kEveryFigureRecords;

// What the installation links into a user's program directory, and what it
// copies there.
const std::vector<std::string> kLinked = {
    "zevanort", "nuvrak", "oeffnen", "tablet", "brelvo",   "tamor",        "kelin",        "sordan",      "pivel",
    "speicher", "setup",  "zevconv", "zevbat", "zevstart", "VERKNUPF.RZB", "handbuch.txt", "ZEVANORT.txt"};
const std::vector<std::string> kCopied = {"table.inf", "ZEVANORT.box", "datei.box"};

// A digitizer configured through setup: "Konfigurieren", "Digitizer",
// "Weiter", the four values typed over the presets, "Ja", and "Ok" to the
// closing box.
std::string value(const std::string& v) {
  return "wait 1000\nkey End\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\ntype " + v + "\nkey Enter\n";
}
const std::string kSetupDigitizer = "wait 1000\ntype K\nwait 1000\ntype D\nwait 1000\ntype W\n" + value("1000") +
                                    value("1000") + value("200") + value("150") +
                                    "wait 1000\ntype J\nwait 1000\nkey Enter\n";
const char* const kDigitizerTable = "1000\r\n1000\r\n200\r\n150\r\n0\r\n";
// setup left at once: "Abbrechen", then "Ok".
const char* const kSetupCancel = "wait 1000\ntype A\nwait 1000\nkey Enter\n";

void chmod_tree(const std::string& dir, bool writable) {
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_symlink()) continue;
    fs::permissions(e.path(), fs::perms::owner_write, writable ? fs::perm_options::add : fs::perm_options::remove);
    if (!writable)
      fs::permissions(e.path(), fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
  }
  fs::permissions(dir, fs::perms::owner_write, writable ? fs::perm_options::add : fs::perm_options::remove);
}

// Every entry below a folder: a link by its target, a folder and a file by
// its mode, a file also by its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> t;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = e.path().string().substr(dir.size());
    struct stat st;
    ::lstat(e.path().c_str(), &st);
    std::string v = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid);
    if (e.is_symlink()) v += " -> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file()) v += " " + std::to_string(std::hash<std::string>{}(zevtest::read_file(e.path())));
    t[rel] = v;
  }
  return t;
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> n;
  for (auto& e : fs::directory_iterator(dir)) n.insert(e.path().filename().string());
  return n;
}

// A user of the test: as root, another user by number through setpriv;
// otherwise the test's own user.
struct User {
  uid_t uid = 0;
  std::string home, work;  // the home folder and the folder the user works in
  std::string programs() const { return home + "/.local/share/zevanort"; }
};

// The suite installed once for the tests of a process, as /usr in a DESTDIR.
class Installed : public ::testing::Test {
 protected:
  static TempDir* tmp;
  static std::string root, dest, lib, bin;

  static bool install(const std::string& destdir, std::string* log) {
    auto r =
        zevtest::run({ZEV_CMAKE, "--install", ZEV_BUILD_DIR, "--prefix", "/usr"}, "/", "", {{"DESTDIR", destdir}}, 300);
    *log = r.out + r.err;
    return r.exit_code == 0;
  }

  static void SetUpTestSuite() {
    tmp = new TempDir;
    root = zevtest::real_path(tmp->path());
    ::chmod(root.c_str(), 0755);
    dest = root + "/dest";
    lib = dest + "/usr/lib/zevanort";
    bin = dest + "/usr/bin";
    std::string log;
    if (!install(dest, &log)) std::fprintf(stderr, "cmake --install failed:\n%s\n", log.c_str());
    chmod_tree(dest, false);
  }
  static void TearDownTestSuite() {
    chmod_tree(root, true);
    delete tmp;
    tmp = nullptr;
  }

  TempDir here;
  std::string base;  // this test's users live here
  std::string scripts;
  int next_uid = 65534;

  void SetUp() override {
    ASSERT_TRUE(zevtest::file_exists(bin + "/zevanort")) << "the installation failed";
    base = zevtest::real_path(here.path());
    ::chmod(base.c_str(), 0755);
    scripts = base + "/skripte";
    fs::create_directories(scripts);
  }
  void TearDown() override { chmod_tree(base, true); }

  // A user with a home folder and a work folder of their own; false (and the
  // test skipped) when a second user is asked for and cannot be had.
  User user() {
    User u;
    u.uid = ::geteuid() == 0 ? static_cast<uid_t>(next_uid--) : ::geteuid();
    const std::string dir = base + "/u" + std::to_string(u.uid);
    u.home = dir + "/home";
    u.work = dir + "/PLAENE";
    fs::create_directories(u.home);
    fs::create_directories(u.work);
    for (const std::string& d : {dir, u.home, u.work}) {
      EXPECT_EQ(::chown(d.c_str(), u.uid, u.uid), 0) << d;
      ::chmod(d.c_str(), 0755);
    }
    return u;
  }
  static bool can_switch_users() { return ::geteuid() == 0 && zevtest::file_exists("/usr/bin/setpriv"); }

  // Each program's script (a program left out gets no input).
  void script(const std::map<std::string, std::string>& s) {
    for (auto& e : fs::directory_iterator(scripts)) fs::remove(e.path());
    for (auto& [program, text] : s) zevtest::write_file(scripts + "/" + program + ".txt", text);
  }

  // An installed command run by the user from their work folder (or cwd),
  // headless, with the default drives and nothing of the test's settings.
  zevtest::RunResult as(const User& u, const std::string& command, const std::vector<std::string>& args = {},
                        std::map<std::string, std::string> more = {}, const std::string& cwd = "") {
    std::vector<std::string> argv;
    if (::geteuid() == 0) {
      const std::string id = std::to_string(u.uid);
      argv = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
    }
    argv.push_back(command);
    argv.insert(argv.end(), args.begin(), args.end());
    auto env = zevtest::headless_env(scripts);
    env["HOME"] = u.home;
    env["PATH"] = bin + ":/usr/bin:/bin";
    for (const char* v : {"XDG_DATA_HOME", "ZEVANORT_DRIVES", "ZEVANORT_PATH", "TMPDIR"}) env[v] = "";
    for (auto& [k, v] : more) env[k] = v;
    return zevtest::run(argv, cwd.empty() ? u.work : cwd, "", env, 180);
  }
};

TempDir* Installed::tmp = nullptr;
std::string Installed::root, Installed::dest, Installed::lib, Installed::bin;

TEST_F(Installed, LayoutHasTheCommandsAndEveryFileOfTheProgramDirectory) {
  for (const char* c : {"zevanort", "zevanort-setup", "zevconv", "zevbat"})
    EXPECT_TRUE(fs::is_symlink(bin + "/" + c) && fs::exists(bin + "/" + c)) << c;
  for (const std::vector<std::string>* list : {&kLinked, &kCopied})
    for (const std::string& n : *list) EXPECT_TRUE(fs::is_regular_file(lib + "/" + n)) << n;
  const std::string share = dest + "/usr/share";
  for (const char* f :
       {"/applications/de.zevanort.zevanort.desktop", "/metainfo/de.zevanort.zevanort.metainfo.xml",
        "/icons/hicolor/scalable/apps/zevanort.svg", "/doc/zevanort/handbuch.txt", "/doc/zevanort/README.md",
        "/man/man1/zevanort.1", "/man/man1/zevanort-setup.1", "/man/man1/zevconv.1", "/man/man1/zevbat.1"})
    EXPECT_TRUE(fs::is_regular_file(share + f)) << f;
  // The PNG icons, drawn from the SVG, are of their folder's size.
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const std::string s = std::to_string(size);
    const std::string png = zevtest::read_file(share + "/icons/hicolor/" + s + "x" + s + "/apps/zevanort.png");
    ASSERT_GT(png.size(), 24u) << s;
    auto be32 = [&](size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(be32(16), size);
    EXPECT_EQ(be32(20), size);
  }
}

TEST_F(Installed, VersionComesFromTheBuild) {
  const User u = user();
  for (const char* c : {"zevanort", "zevanort-setup", "zevconv", "zevbat"}) {
    auto r = as(u, bin + "/" + c, {"--version"});
    EXPECT_EQ(r.exit_code, 0) << c;
    EXPECT_EQ(r.out, std::string(c) + " (ZEVANORT) " ZEV_VERSION "\n");
  }
  // The package's version is the same.
  const std::string changelog = zevtest::read_file(zevtest::source_dir() + "/debian/changelog");
  EXPECT_EQ(changelog.rfind("zevanort (" ZEV_VERSION ") ", 0), 0u) << changelog.substr(0, changelog.find('\n'));
  // Asking for the version makes no program directory.
  EXPECT_FALSE(fs::exists(u.home + "/.local"));
  auto r = as(u, bin + "/zevanort", {"--bunt"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("unbekannte Angabe \"--bunt\""), std::string::npos) << r.err;
}

TEST_F(Installed, ChainSavesSixFormatsInTheUsersFolderAndWorksInTheirProgramDirectory) {
  const std::map<std::string, std::string> before = snapshot(dest);
  const User u = user();
  std::string save_all;
  for (int i = 1; i <= 6; ++i) save_all += format(i) + then("Enter");
  script({{"oeffnen", then_type("n")},
          {"tablet", kEveryFigure + "key s\nwait 100\ntype HAUS\nkey Enter\n"},
          {"speicher", save_all + then_type("b")}});
  auto r = as(u, bin + "/zevanort");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Einen Moment bitte ...\n");
  EXPECT_EQ(r.err, "");

  // The user's folder holds the drawing in all six formats, nothing else.
  const std::string table = zevtest::read_file(lib + "/table.inf");
  std::map<std::string, std::string> want = converted(kEveryFigureRecords, table);
  want[".ZEV"] = kEveryFigureRecords;
  std::set<std::string> names;
  for (auto& [ext, bytes] : want) {
    names.insert("HAUS" + ext);
    EXPECT_TRUE(zevtest::read_file(u.work + "/HAUS" + ext) == bytes) << ext;
  }
  EXPECT_EQ(names_in(u.work), names);

  // The run worked in the user's program directory: the user's own, closed
  // to others, with the links, the copies, and what a run leaves.
  const std::string p = u.programs();
  struct stat st;
  ASSERT_EQ(::lstat(p.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, u.uid);
  EXPECT_EQ(st.st_mode & 022, 0u);
  std::set<std::string> expected = {".zevanort", "start.inf", "zev.tmp", "zevanort.lck"};
  for (const std::string& n : kLinked) {
    expected.insert(n);
    EXPECT_TRUE(fs::is_symlink(p + "/" + n) && fs::read_symlink(p + "/" + n) == lib + "/" + n) << n;
  }
  for (const std::string& n : kCopied) {
    expected.insert(n);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p + "/" + n)));
    EXPECT_EQ(zevtest::read_file(p + "/" + n), zevtest::read_file(lib + "/" + n)) << n;
  }
  EXPECT_EQ(names_in(p), expected) << "the run's files are gone, start.inf and zev.tmp stay";
  EXPECT_EQ(zevtest::read_file(p + "/start.inf"), "0\r\n");
  EXPECT_EQ(zevtest::read_file(p + "/zev.tmp"), kEveryFigureRecords);
  for (const char* f : kRunFiles) EXPECT_FALSE(fs::exists(p + "/" + f)) << f;

  EXPECT_EQ(snapshot(dest), before) << "the installed tree changed";
}

TEST_F(Installed, SecondUserGetsAProgramDirectoryOfTheirOwnAndSetupWritesItsTableInf) {
  if (!can_switch_users()) GTEST_SKIP() << "a second user needs root and setpriv; the test runs as one user";
  const std::map<std::string, std::string> before = snapshot(dest);
  const User first = user(), second = user();
  script({{"setup", kSetupCancel}});
  ASSERT_EQ(as(first, bin + "/zevanort-setup").exit_code, 0);
  const std::map<std::string, std::string> first_dir = snapshot(first.programs());

  script({{"setup", kSetupDigitizer}});
  auto r = as(second, bin + "/zevanort-setup");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  struct stat st;
  ASSERT_EQ(::lstat(second.programs().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, second.uid);
  EXPECT_EQ(zevtest::read_file(second.programs() + "/table.inf"), kDigitizerTable);
  EXPECT_EQ(snapshot(first.programs()), first_dir) << "the first user's directory changed";
  EXPECT_EQ(zevtest::read_file(first.programs() + "/table.inf"), zevtest::read_file(lib + "/table.inf"));
  EXPECT_EQ(snapshot(dest), before) << "the installed tree changed";

  // zevconv without -t takes the user's table.inf: the second user's HPGL
  // differs from the first user's, which follows the installed table.
  for (const User* u : {&first, &second}) {
    zevtest::write_file(u->work + "/HAUS.ZEV", kEveryFigureRecords);
    ::chown((u->work + "/HAUS.ZEV").c_str(), u->uid, u->uid);
    auto c = as(*u, bin + "/zevconv", {"-f", "hpgl", "HAUS.ZEV"});
    EXPECT_EQ(c.exit_code, 0) << c.err;
  }
  const std::string installed_table = zevtest::read_file(lib + "/table.inf");
  EXPECT_EQ(zevtest::read_file(first.work + "/HAUS.HGL"), converted(kEveryFigureRecords, installed_table)[".HGL"]);
  EXPECT_EQ(zevtest::read_file(second.work + "/HAUS.HGL"), converted(kEveryFigureRecords, kDigitizerTable)[".HGL"]);
  EXPECT_NE(zevtest::read_file(first.work + "/HAUS.HGL"), zevtest::read_file(second.work + "/HAUS.HGL"));
}

// A program directory that another user could have planted or may change is
// not used: the command says why, on standard error and in its window, and
// starts nothing; so is one the programs cannot reach through the drives,
// and so is a run started in the read-only installation.
TEST_F(Installed, UnsafeOrUnreachableProgramDirectoryIsRefused) {
  struct Case {
    const char* what;
    std::function<void(const User&, const User&)> make;  // (the user, another user)
    std::map<std::string, std::string> env;
    const char* said;
    bool needs_second_user;
  };
  auto share = [](const User& u) { return u.home + "/.local/share"; };
  auto mkshare = [&](const User& u) {
    fs::create_directories(share(u));
    for (const std::string& d : {u.home + "/.local", share(u)}) ::chown(d.c_str(), u.uid, u.uid);
  };
  const Case cases[] = {
      {"a symbolic link in its place",
       [&](const User& u, const User&) {
         mkshare(u);
         fs::create_directories(u.home + "/elsewhere");
         fs::create_directory_symlink(u.home + "/elsewhere", u.programs());
         ::lchown(u.programs().c_str(), u.uid, u.uid);
       },
       {},
       "ist eine symbolische Verknüpfung",
       false},
      {"writable by others",
       [&](const User& u, const User&) {
         mkshare(u);
         fs::create_directory(u.programs());
         ::chown(u.programs().c_str(), u.uid, u.uid);
         ::chmod(u.programs().c_str(), 0777);
       },
       {},
       "für andere Benutzer beschreibbar",
       false},
      {"a folder above it writable by others",
       [&](const User& u, const User&) {
         mkshare(u);
         ::chmod(share(u).c_str(), 0777);
       },
       {},
       "ist für andere Benutzer beschreibbar",
       false},
      {"another user's",
       [&](const User& u, const User& other) {
         mkshare(u);
         fs::create_directory(u.programs());
         ::chown(u.programs().c_str(), other.uid, other.uid);
       },
       {},
       "gehört nicht Ihnen",
       true},
      {"drives that leave the installation out",
       [&](const User&, const User&) {},
       {{"ZEVANORT_DRIVES", "C=@HOME@"}},
       "ZEVANORT_DRIVES",
       false},
      {"started in the installation", [&](const User&, const User&) {}, {}, "Installationsverzeichnis", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_second_user && !can_switch_users()) {
      std::printf("skipped \"%s\": it needs a second user (root and setpriv)\n", c.what);
      continue;
    }
    const User u = user();
    const User other = c.needs_second_user ? user() : u;
    c.make(u, other);
    const std::map<std::string, std::string> home_before = snapshot(u.home);
    std::map<std::string, std::string> env = c.env;
    for (auto& [k, v] : env)
      if (v == "C=@HOME@") v = "C=" + u.home;
    script({{"zevanort", "wait 1000\nkey Enter\n"}, {"nuvrak", "wait 1000\nkey Enter\n"}});
    const bool in_installation = std::string(c.said) == "Installationsverzeichnis";
    auto r = as(u, bin + "/zevanort", {}, env, in_installation ? lib : u.work);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    std::string shown = r.out;  // cut into lines of the screen's width
    for (char& ch : shown)
      if (ch == '\n') ch = ' ';
    EXPECT_NE(shown.find(c.said), std::string::npos) << "shown in the window too: " << r.out;
    EXPECT_FALSE(zevtest::file_exists(u.programs() + "/start.inf")) << "the launcher ran";
    if (std::string(c.said) != "ZEVANORT_DRIVES" && !in_installation) {
      EXPECT_EQ(snapshot(u.home), home_before) << "something was written";
    }
  }
}

TEST_F(Installed, NewInstallationRenewsLinksAndKeepsWhatTheUserChanged) {
  const User u = user();
  script({{"setup", kSetupCancel}});
  ASSERT_EQ(as(u, bin + "/zevanort-setup").exit_code, 0);
  const std::string p = u.programs();

  // What the user makes of it: an own calibration, an own text in datei.box,
  // an own tracing program in place of the link.
  const std::string own_table = "2000\r\n1500\r\n300\r\n220\r\n0\r\n";
  const std::string own_box = zevtest::read_file(p + "/datei.box") + "eigener Text\r\n";
  zevtest::write_file(p + "/table.inf", own_table);
  zevtest::write_file(p + "/datei.box", own_box);
  fs::remove(p + "/tablet");
  zevtest::write_file(p + "/tablet", "#!/bin/sh\n");
  // What an upkeep cut short by a process long gone leaves.
  zevtest::write_file(p + "/.datei.box.4999999.neu", "halb");
  for (const char* n : {"table.inf", "datei.box", "tablet"}) ::chown((p + "/" + n).c_str(), u.uid, u.uid);

  // Installed again over the same tree: nothing of the user's changes.
  chmod_tree(dest, true);
  std::string log;
  ASSERT_TRUE(install(dest, &log)) << log;
  chmod_tree(dest, false);
  ASSERT_EQ(as(u, bin + "/zevanort-setup").exit_code, 0);
  EXPECT_EQ(zevtest::read_file(p + "/table.inf"), own_table);

  // A new version in another place: its ZEVANORT.box has new texts, and it
  // has no pivel any more.
  const std::string dest2 = base + "/neu";
  ASSERT_TRUE(install(dest2, &log)) << log;
  const std::string lib2 = dest2 + "/usr/lib/zevanort";
  const std::string new_box = zevtest::read_file(lib2 + "/ZEVANORT.box") + "99\r\nNeuer Text\r\n";
  zevtest::write_file(lib2 + "/ZEVANORT.box", new_box);
  fs::remove(lib2 + "/pivel");
  chmod_tree(dest2, false);
  auto r = as(u, dest2 + "/usr/bin/zevanort-setup");
  EXPECT_EQ(r.exit_code, 0) << r.err;

  EXPECT_EQ(zevtest::read_file(p + "/table.inf"), own_table) << "the user's calibration is kept";
  EXPECT_EQ(zevtest::read_file(p + "/datei.box"), own_box) << "the user's box text is kept";
  EXPECT_EQ(zevtest::read_file(p + "/ZEVANORT.box"), new_box) << "an unchanged box file follows the installation";
  EXPECT_EQ(zevtest::read_file(p + "/tablet"), "#!/bin/sh\n") << "the user's own program stays";
  EXPECT_FALSE(fs::exists(fs::symlink_status(p + "/pivel"))) << "the link to a removed program goes";
  for (const std::string& n : kLinked) {
    if (n == "tablet" || n == "pivel") continue;
    EXPECT_EQ(fs::read_symlink(p + "/" + n), lib2 + "/" + n) << n;
  }
  for (auto& e : fs::directory_iterator(p))
    EXPECT_FALSE(e.path().filename().string().find(".neu") != std::string::npos) << e.path();
}

// The desktop entry, the metainfo and the manual pages as installed pass the
// linters of their formats (installed by scripts/deps.sh --test).
TEST_F(Installed, DesktopEntryMetainfoAndManualPagesPassTheirLinters) {
  const std::string share = dest + "/usr/share";
  struct Lint {
    const char* tool;
    std::vector<std::string> argv;
  };
  std::vector<Lint> lints = {
      {"/usr/bin/desktop-file-validate", {share + "/applications/de.zevanort.zevanort.desktop"}},
      {"/usr/bin/appstreamcli",
       {"validate", "--no-net", "--pedantic", share + "/metainfo/de.zevanort.zevanort.metainfo.xml"}},
      // The metainfo with the desktop entry and the icon it names.
      {"/usr/bin/appstreamcli", {"validate-tree", "--no-net", dest + "/usr"}},
  };
  for (const char* page : {"zevanort", "zevanort-setup", "zevconv", "zevbat"})
    lints.push_back({"/usr/bin/mandoc", {"-Tlint", "-W", "all", share + "/man/man1/" + page + ".1"}});
  for (const Lint& l : lints) {
    if (!zevtest::file_exists(l.tool)) {
      std::printf("skipped: %s is missing (scripts/deps.sh --test installs it)\n", l.tool);
      continue;
    }
    std::vector<std::string> argv{l.tool};
    argv.insert(argv.end(), l.argv.begin(), l.argv.end());
    auto r = zevtest::run(argv, root);
    EXPECT_EQ(r.exit_code, 0) << l.argv.back() << "\n" << r.out << r.err;
    // appstreamcli says that all went well; the others say nothing then.
    if (std::string(l.tool) == "/usr/bin/appstreamcli") {
      EXPECT_EQ(r.out.find(": "), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out + r.err, "") << l.argv.back();
    }
  }
}

}  // namespace
