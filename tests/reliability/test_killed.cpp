// Programs killed outright (SIGKILL: no exit chain runs) at random points of
// a large write, many times over, from a fixed seed: speicher while it
// copies a work file over the user's file, zevconv while it writes its
// outputs over the user's earlier ones. The user's file is always its old
// bytes or the whole new ones; what a kill leaves is only a temporary file
// of a form no result has, and the next run into that folder erases it,
// while every other file there stays.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "support/progtest.h"

namespace {

using Clock = std::chrono::steady_clock;
using zevtest::TempDir;

constexpr unsigned kSeed = 20240517;

std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    ::closedir(d);
  }
  return names;
}

// Starts a program in its own process group with the environment changed as
// given; its output goes nowhere.
pid_t spawn(const std::vector<std::string>& argv, const std::string& cwd,
            const std::map<std::string, std::string>& env) {
  zevtest::Start how;
  how.cwd = cwd;
  how.env = env;
  how.quiet = true;
  how.own_group = true;
  return zevtest::start(argv, how);
}

// True while a process of the group runs (a zombie waiting to be reaped
// runs no more).
bool group_runs(pid_t pgid) {
  DIR* d = ::opendir("/proc");
  if (!d) return false;
  bool runs = false;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::string stat = zevtest::read_file(std::string("/proc/") + e->d_name + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0, pgrp = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &ppid, &pgrp) == 3 && pgrp == pgid && state != 'Z')
      runs = true;
  }
  ::closedir(d);
  return runs;
}

// Waits until no process of the group runs (a killed program's children
// included); false after the timeout.
bool group_gone(pid_t pgid, double timeout_s) {
  const auto end = Clock::now() + std::chrono::duration<double>(timeout_s);
  while (Clock::now() < end) {
    if (!group_runs(pgid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Bytes that differ from every other test file, n of them.
std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  uint32_t x = 2654435761u * static_cast<uint32_t>(seed + 1);
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

// ---- speicher -------------------------------------------------------------

// This process's number as the temporary names carry it: five base-36 figures.
std::string own_number() {
  std::string mine = "00000";
  for (long id = ::getpid(), i = 4; i >= 0; --i, id /= 36)
    mine[static_cast<size_t>(i)] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[id % 36];
  return mine;
}

// speicher's program directory C:\PROG with a large HPGL work file, the
// user's folder C:\ZIEL with HAUS.HGL saved earlier. The script saves HPGL
// over it ("Ja" to the question) and ends.
struct SaveRun : zevtest::ProgTree {
  std::string old_bytes = "die Zeichnung von gestern\r\n";
  std::string new_bytes = pattern(24 << 20, 2);

  SaveRun() : ProgTree({"speicher", "ZEVANORT.box", "datei.box"}) {
    put("prog/speich.inf", "HAUS\r\n");
    put("prog/hpgl.tmp", new_bytes);
    put("prog/zev.tmp", "L\r\n1\r\n2\r\n3\r\n4\r\n");
    put("s.txt",
        "wait 1500\nclick 154 207\nwait 300\ntype o\n"  // HPGL, OK
        "wait 1500\nkey Enter\n"                        // the dialog's name HAUS.HGL
        "wait 1500\ntype j\n"                           // "Ja": replace it
        "wait 1500\ntype b\nwait 1500\nkey Esc\n");     // "Beenden", the warning left
    put("ziel/HAUS.HGL", old_bytes);
  }
  pid_t start() const {
    return spawn({host("prog/speicher")}, host("prog"), zevtest::headless_env(host("s.txt"), "C=" + root()));
  }
  // The copy's temporary files in the user's folder.
  std::set<std::string> temps() const {
    std::set<std::string> t;
    for (const std::string& n : files_in(host("ziel")))
      if (n != "HAUS.HGL" && !decoys().count(n)) t.insert(n);
    return t;
  }
  // Files of the user's folder that are no leftovers of the copy: names of
  // other forms (the temporary form in small letters among them), and names
  // of the copy's form without its run's mark: whatever process number
  // their figures may spell (this one's, one that no process has, one that
  // is not running), they are the user's.
  static std::set<std::string> decoys() {
    return {"ZEVANORT.TMP",
            "zev12345.tmp",
            "ZV001234.DXF",
            "ZV$12.DXF",
            "zv$12345.txt",
            "ZV$0ABCD.DOC",
            "ZV$" + own_number() + ".001",
            "ZV$ZZZZZ.001"};
  }
};

TEST(Killed, SpeicherCopyKeepsTheUsersFile) {
  SaveRun s;
  for (const std::string& d : SaveRun::decoys()) s.put("ziel/" + d, "nicht anfassen: " + d);

  // A run to the end: how long the copy takes.
  const auto t0 = Clock::now();
  pid_t pid = s.start();
  double temp_seen = -1;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (temp_seen < 0 && !s.temps().empty()) temp_seen = seconds_since(t0);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const double whole = seconds_since(t0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(s.get("ziel/HAUS.HGL") == s.new_bytes);
  ASSERT_GT(temp_seen, 0) << "the copy was never seen";
  ASSERT_TRUE(s.temps().empty());

  std::mt19937 rnd(kSeed);
  const auto start = Clock::now();
  int kills = 0, in_copy = 0, replaced = 0;
  std::set<std::string> left;
  while (kills < 40 && (kills < 8 || seconds_since(start) < 4.0)) {
    SCOPED_TRACE("kill " + std::to_string(kills) + ", seed " + std::to_string(kSeed));
    s.put("ziel/HAUS.HGL", s.old_bytes);
    // Most kills fall in the copy: after its file appears, within the time
    // the copy and the end took. The others anywhere in the run.
    const bool copy_phase = rnd() % 4 != 0;
    const double delay = std::uniform_real_distribution<double>(0, copy_phase ? whole - temp_seen : whole)(rnd);
    const auto t = Clock::now();
    pid = s.start();
    if (copy_phase) {
      // The copy of this run has begun when a temporary file appears that
      // no earlier kill left (the copy erases those first).
      auto begun = [&] {
        for (const std::string& n : s.temps())
          if (!left.count(n)) return true;
        return false;
      };
      while (!begun() && ::waitpid(pid, &status, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      ++in_copy;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(delay - (copy_phase ? 0 : seconds_since(t))));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ++kills;

    const std::string now = s.get("ziel/HAUS.HGL");
    ASSERT_TRUE(now == s.old_bytes || now == s.new_bytes) << "HAUS.HGL holds " << now.size() << " other bytes";
    if (now == s.new_bytes) ++replaced;
    for (const std::string& n : s.temps()) {
      EXPECT_TRUE(zevtest::temp_file_form(n)) << n << " is left in the user's folder";
      left.insert(n);
    }
  }
  EXPECT_GT(in_copy, 0);
  RecordProperty("kills", kills);
  RecordProperty("replaced", replaced);
  RecordProperty("leftovers", static_cast<int>(left.size()));

  // The next save into the folder erases the leftovers and nothing else.
  s.put("ziel/HAUS.HGL", s.old_bytes);
  pid = s.start();
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(s.get("ziel/HAUS.HGL") == s.new_bytes);
  EXPECT_EQ(s.temps(), std::set<std::string>{});
  for (const std::string& d : SaveRun::decoys()) EXPECT_EQ(s.get("ziel/" + d), "nicht anfassen: " + d);
}

// ---- zevconv --------------------------------------------------------------

// A drawing of n records, most of them lines, over the mouse tablet.
std::string drawing(int n) {
  std::mt19937 rnd(7);
  auto v = [&](int max) { return std::to_string(rnd() % (max * 100) / 100.0); };
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i % 10 == 9) s += "K\r\n" + v(240) + "\r\n" + v(160) + "\r\n" + v(20) + "\r\n0\r\n0\r\n";
    else s += "L\r\n" + v(240) + "\r\n" + v(160) + "\r\n" + v(240) + "\r\n" + v(160) + "\r\n";
  }
  return s;
}

const char* const kOutputs[] = {"plan.hgl", "plan.dxf", "plan.ps", "plan.tif", "plan.pcx"};

std::string zevconv() { return zevtest::progdir() + "/zevconv"; }

TEST(Killed, ZevconvOutputsKeepTheUsersFiles) {
  TempDir dir;
  dir.write("table.inf", "640\r\n448\r\n240\r\n160\r\n1\r\n");
  dir.write("plan.zev", drawing(40000));
  ::mkdir(dir.file("out").c_str(), 0777);
  const std::string out = dir.file("out");
  const std::vector<std::string> argv = {zevconv(), "-j", "4", "--force", "-t", "table.inf", "-o", out, "plan.zev"};

  // The outputs of a run to the end, and how long it takes.
  const auto t0 = Clock::now();
  auto r = zevtest::run(argv, dir.path());
  const double whole = seconds_since(t0);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, std::string> want, old;
  for (int i = 0; i < 5; ++i) {
    want[kOutputs[i]] = zevtest::read_file(out + "/" + kOutputs[i]);
    old[kOutputs[i]] = "die alte Ausgabe " + std::string(kOutputs[i]) + "\r\n";
  }
  // Files of the folder that are not zevconv's: other names, and names of
  // its form without its run's mark (a user's files named like them).
  const std::set<std::string> decoys = {"ZV001234.DXF", "ZV$12.DXF",    "ZVPLAN.HGL",   "ZV$" + own_number() + ".001",
                                        "ZV$ZZZZZ.001", "ZV$0ABCD.DOC", "zv$12345.txt", "ZEVANORT.TMP"};
  for (const std::string& d : decoys) zevtest::write_file(out + "/" + d, "nicht anfassen");

  std::mt19937 rnd(kSeed);
  const auto start = Clock::now();
  int kills = 0, whole_group = 0;
  std::set<std::string> left;
  while (kills < 40 && (kills < 8 || seconds_since(start) < 4.0)) {
    SCOPED_TRACE("kill " + std::to_string(kills) + ", seed " + std::to_string(kSeed));
    for (const auto& [name, bytes] : old) zevtest::write_file(out + "/" + name, bytes);
    const double delay = std::uniform_real_distribution<double>(0, whole)(rnd);
    // Kill the whole run (the parent and its children), or the parent alone,
    // whose children must then end by themselves.
    const bool group = rnd() % 2 == 0;
    whole_group += group;
    pid_t pid = spawn(argv, dir.path(), {});
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    ::kill(group ? -pid : pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(group_gone(pid, 5.0)) << "children of the killed run go on";
    ++kills;

    for (const auto& [name, bytes] : want) {
      const std::string now = zevtest::read_file(out + "/" + name);
      ASSERT_TRUE(now == old[name] || now == bytes) << name << " holds " << now.size() << " other bytes";
    }
    for (const std::string& n : files_in(out)) {
      if (want.count(n) || decoys.count(n)) continue;
      EXPECT_TRUE(zevtest::temp_file_form(n)) << n << " is left in the output folder";
      left.insert(n);
    }
  }
  RecordProperty("kills", kills);
  RecordProperty("whole_group_kills", whole_group);
  RecordProperty("leftovers", static_cast<int>(left.size()));

  // The next run into the folder erases the leftovers and nothing else.
  r = zevtest::run(argv, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::set<std::string> expected(decoys);
  for (const auto& [name, bytes] : want) {
    EXPECT_TRUE(zevtest::read_file(out + "/" + name) == bytes) << name;
    expected.insert(name);
  }
  EXPECT_EQ(files_in(out), expected);
  for (const std::string& d : decoys) EXPECT_EQ(zevtest::read_file(out + "/" + d), "nicht anfassen") << d;
}

// The parent alone killed while its children convert a large drawing: the
// children end at once rather than work on for nobody, long before they
// would have finished.
TEST(Killed, ZevconvChildrenEndWithIt) {
  TempDir dir;
  dir.write("table.inf", "640\r\n448\r\n240\r\n160\r\n1\r\n");
  dir.write("plan.zev", drawing(400000));
  const std::vector<std::string> argv = {zevconv(), "-j", "4", "--force", "-t", "table.inf", "plan.zev"};
  const auto t0 = Clock::now();
  ASSERT_EQ(zevtest::run(argv, dir.path()).exit_code, 0);
  const double whole = seconds_since(t0);
  if (whole < 0.2) GTEST_SKIP() << "the conversion is too fast to kill in the middle";

  pid_t pid = spawn(argv, dir.path(), {});
  std::this_thread::sleep_for(std::chrono::duration<double>(whole / 10));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  const auto killed = Clock::now();
  ASSERT_TRUE(group_gone(pid, 10 * whole));
  EXPECT_LT(seconds_since(killed), whole / 3) << "the children worked on after the kill";
}

}  // namespace
