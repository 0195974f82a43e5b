// Exec with wait: real child processes started from the current directory.
#include <signal.h>

#include "dos_fixture.h"

namespace {

// A shell script that logs its name, its arguments and working directory.
// (The script is run from its held folder: the shell sees it by a name of
// that folder's descriptor, whose last part is the script's name.)
const char* kScript = "#!/bin/sh\necho \"${0##*/} $# $(pwd)\" >> ran.log\nexit 7\n";

}  // namespace

class Exec : public DosTree {};

TEST_F(Exec, RunsTheProgramOfTheCurrentDirectory) {
  touch("c/prog", kScript, 0755);
  touch("c/speicher", kScript, 0755);
  touch("c/other.exe", kScript, 0755);
  struct Case {
    const char* name;
    const char* host;
  } cases[] = {
      {"prog.exe", "prog"},          {"PROG.EXE", "prog"},       {"prog", "prog"},
      {"speichern.exe", "speicher"}, {"OTHER.EXE", "other.exe"},
  };
  for (const Case& k : cases) {
    ::unlink((c + "/ran.log").c_str());
    ASSERT_EQ(dos::exec(k.name, ""), 0) << k.name;
    EXPECT_EQ(dos::last_exit_code(), 7);
    EXPECT_EQ(zevtest::read_file(c + "/ran.log"), std::string(k.host) + " 0 " + c + "\n") << k.name;
  }
  ::unlink((c + "/ran.log").c_str());
  ASSERT_EQ(dos::exec("prog.exe", " a  b "), 0);
  EXPECT_EQ(zevtest::read_file(c + "/ran.log"), "prog 2 " + c + "\n");
}

TEST_F(Exec, ProgramsThatCannotStartAnswerAnErrorAndPrintNothing) {
  touch("c/plain", kScript, 0644);
  touch("c/garbage", "\x01\x02\x03 not a program", 0755);
  mkdirs("c/folder");
  mkdirs("elsewhere");
  touch("elsewhere/onpath", kScript, 0755);
  std::string saved = ::getenv("PATH") ? ::getenv("PATH") : "";
  ::setenv("PATH", (root + "/elsewhere:" + saved).c_str(), 1);
  struct Case {
    const char* name;
    int err;
  } cases[] = {
      {"missing.exe", dos::kFileNotFound}, {"onpath.exe", dos::kFileNotFound},  // never taken from the host PATH
      {"onpath", dos::kFileNotFound},      {"\\nope\\prog.exe", dos::kPathNotFound}, {"plain.exe", dos::kAccessDenied},
      {"folder.exe", dos::kAccessDenied},  {"garbage.exe", dos::kInvalidFormat},
  };
  for (const Case& k : cases) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dos::exec(k.name, ""), k.err) << k.name;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << k.name;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << k.name;
  }
  EXPECT_FALSE(zevtest::file_exists(c + "/ran.log"));
  ::setenv("PATH", saved.c_str(), 1);
}

TEST_F(Exec, ABreakEndsTheChildNotTheCaller) {
  // The child sends Ctrl-C to the waiting program, then to itself.
  touch("c/breaker", "#!/bin/sh\nkill -INT $PPID\nkill -INT $$\nsleep 5\n", 0755);
  ASSERT_EQ(dos::exec("breaker.exe", ""), 0);
  EXPECT_EQ(dos::last_exit_code(), 128 + SIGINT);
  touch("c/plainex", "#!/bin/sh\nexit 5\n", 0755);
  ASSERT_EQ(dos::exec("plainex.exe", ""), 0);
  EXPECT_EQ(dos::last_exit_code(), 5);
}
