// Confinement under a race: while a folder inside drive C is swapped again
// and again with a symbolic link to a folder outside every drive (an atomic
// exchange of the two names), zevbat copies into that folder, the
// converters write their work files below it, and the save program's copy
// puts files there. Nothing may land outside the drive: the test counts
// the files that appear in the outside folder, which must stay 0.
//
// Each race runs for ZEVANORT_RACE_SECONDS (2 when not set); a longer run
// is a matter of setting it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "filedialog/verknuepf.h"
#include "platform/dos/dos.h"
#include "support/progtest.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds race_time() {
  const char* s = std::getenv("ZEVANORT_RACE_SECONDS");
  const double v = s ? std::atof(s) : 0;
  return std::chrono::milliseconds(static_cast<long>((v > 0 ? v : 2) * 1000));
}

// The folders below the swapped one, so that the race has a long way to go
// through while the swap happens; the outside folder has the same ones, so
// that a write that escapes is not stopped by a missing folder.
std::string deep(char separator) {
  std::string s = "a";
  for (int i = 1; i < 40; ++i) s += std::string(1, separator) + "a";
  return s;
}
const std::string kDeep = deep('/');
const std::string kDeepDos = deep('\\');

// Files below a folder, links not followed.
int files_below(const std::string& dir) {
  int n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file(ec)) ++n;
  return n;
}

// root/c is drive C; root/c/x the folder that is swapped with root/c/y, a
// link to root/out.
class Race : public ::testing::Test {
 protected:
  void SetUp() override {
    root = zevtest::real_path(tmp.path());
    fs::create_directories(root + "/c/x/" + kDeep);
    fs::create_directories(root + "/out/" + kDeep);
    fs::create_symlink(root + "/out", root + "/c/y");
    drives = "C=" + root + "/c";
  }
  void TearDown() override {
    stop_swapping();
    ::unsetenv("ZEVANORT_DRIVES");
    dos::reset();
  }

  // Swaps x and y until stopped.
  void start_swapping() {
    const std::string x = root + "/c/x", y = root + "/c/y";
    racer = std::thread([this, x, y] {
      while (!stop.load()) {
        if (::renameat2(AT_FDCWD, x.c_str(), AT_FDCWD, y.c_str(), RENAME_EXCHANGE) == 0) swaps.fetch_add(1);
      }
    });
  }
  // Stops the swapping and puts the real folder back as x.
  void stop_swapping() {
    if (!racer.joinable()) return;
    stop.store(true);
    racer.join();
    if (fs::is_symlink(root + "/c/x"))
      ::renameat2(AT_FDCWD, (root + "/c/x").c_str(), AT_FDCWD, (root + "/c/y").c_str(), RENAME_EXCHANGE);
  }
  int escapes() const { return files_below(root + "/out"); }

  zevtest::TempDir tmp;
  std::string root, drives;
  std::thread racer;
  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
};

TEST_F(Race, ZevbatCopiesStayOnTheDrive) {
  zevtest::write_file(root + "/c/src.txt", "zu kopieren");
  std::string batch = "@ECHO OFF\r\n";
  for (int i = 0; i < 200; ++i) batch += "COPY C:\\SRC.TXT C:\\X\\" + kDeepDos + "\\T" + std::to_string(i) + ".TXT\r\n";
  zevtest::write_file(root + "/c/race.bat", batch);
  start_swapping();
  int runs = 0;
  for (auto end = Clock::now() + race_time(); Clock::now() < end; ++runs)
    zevtest::run({zevtest::progdir() + "/zevbat", "C:\\RACE.BAT"}, root + "/c", "", {{"ZEVANORT_DRIVES", drives}});
  stop_swapping();
  EXPECT_GT(swaps.load(), 1000);
  EXPECT_EQ(escapes(), 0) << runs * 200 << " copies, " << swaps.load() << " swaps";
  EXPECT_GT(files_below(root + "/c/x"), 0) << "no copy was made at all";
}

TEST_F(Race, ConvertersWorkFilesStayOnTheDrive) {
  // The program directory below the swapped folder, entered before the
  // race and held by every converter as its working directory.
  const std::string prog = root + "/c/x/" + kDeep;
  zevtest::write_file(prog + "/start.inf", "1\r\n");
  zevtest::write_file(prog + "/table.inf", "640\r\n448\r\n240\r\n160\r\n1\r\n");
  zevtest::write_file(prog + "/zev.tmp", "L\r\n10\r\n10\r\n50\r\n50\r\n");
  int folder = ::open(prog.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ::setenv("ZEVANORT_DRIVES", drives.c_str(), 1);
  const std::string programs[] = {zevtest::progdir() + "/brelvo", zevtest::progdir() + "/tamor"};
  start_swapping();
  int runs = 0, converted = 0;
  for (auto end = Clock::now() + race_time(); Clock::now() < end; ++runs) {
    const std::string& program = programs[runs % 2];
    pid_t pid = fork();
    if (pid == 0) {
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      if (::fchdir(folder) != 0) _exit(126);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    converted += WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  stop_swapping();
  ::close(folder);
  EXPECT_GT(swaps.load(), 1000);
  EXPECT_EQ(escapes(), 0) << runs << " converter runs, " << swaps.load() << " swaps";
  // Each converter holds its working directory: the race does not disturb it.
  EXPECT_EQ(converted, runs);
  EXPECT_TRUE(zevtest::file_exists(prog + "/HPGL.TMP"));
  EXPECT_TRUE(zevtest::file_exists(prog + "/DXF.TMP"));
}

TEST_F(Race, TheSaveCopyStaysOnTheDrive) {
  zevtest::write_file(root + "/c/hpgl.tmp", "IN;\r\nSP1;\r\n");
  zevtest::InDir in(root + "/c");
  ASSERT_TRUE(in.ok());
  ::setenv("ZEVANORT_DRIVES", drives.c_str(), 1);
  dos::reset();
  verknuepf::verknuepf_reset();
  start_swapping();
  int copies = 0;
  for (auto end = Clock::now() + race_time(); Clock::now() < end; ++copies)
    verknuepf::kopieren("hpgl.tmp", "C:\\X\\" + kDeepDos + "\\HAUS" + std::to_string(copies % 50) + ".HGL");
  stop_swapping();
  EXPECT_GT(copies, 100);
  EXPECT_EQ(escapes(), 0) << copies << " copies, " << swaps.load() << " swaps";
  EXPECT_GT(files_below(root + "/c/x"), 0) << "no copy was made at all";
}

}  // namespace
