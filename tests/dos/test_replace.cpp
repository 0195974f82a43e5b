// The replacement writer on a temporary tree: what the target holds before
// and after commit or abandon, the refusals, the two kinds of target, names
// that are never erased, the named temporary files where the host has no
// unnamed ones, the hold on the exit chain across a child process, and the
// bytes of an emulated disk.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "dos/dos_fixture.h"
#include "platform/dos/exitproc.h"
#include "platform/dos/host.h"
#include "platform/dos/replace.h"

namespace {

class Replace : public DosTree {
 protected:
  void SetUp() override {
    DosTree::SetUp();
    mkdirs("c/ziel");
  }
  std::string ziel(const std::string& name) const { return c + "/ziel/" + name; }
  size_t temps() const { return zevtest::temp_files(c + "/ziel").size(); }
  std::set<std::string> names() const {
    std::set<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(c + "/ziel")) n.insert(e.path().filename().string());
    return n;
  }
  // Begins a replacement and writes the bytes into it.
  int begin(const std::string& target, dos::Replacement* r, const std::string& bytes = "neu",
            unsigned flags = dos::kReplaceExisting) {
    int e = dos::replace_begin(target, r, flags);
    if (e == 0) {
      uint32_t n = 0;
      EXPECT_EQ(dos::write(r->handle, bytes.data(), static_cast<uint32_t>(bytes.size()), &n), 0);
    }
    return e;
  }
  // A copy of the program (a child process) that begins a replacement of
  // C:\ZIEL\HAUS.HGL and halts before its commit; true when it ran so.
  static bool halted_copy() {
    pid_t stopped = ::fork();
    if (stopped == 0) {
      dos::Replacement r;
      if (dos::replace_begin("C:\\ZIEL\\HAUS.HGL", &r) != 0) ::_exit(1);
      dos::run_exit_chain();  // as a halt runs it
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(stopped, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

TEST_F(Replace, TheTargetHoldsTheOldBytesOrAllTheNew) {
  touch("c/ziel/ALT.TXT", "alte Bytes, mehr als die neuen");
  dos::Replacement r;
  ASSERT_EQ(begin("C:\\ZIEL\\ALT.TXT", &r), 0);
  EXPECT_EQ(zevtest::read_file(ziel("ALT.TXT")), "alte Bytes, mehr als die neuen");
  EXPECT_EQ(names(), (std::set<std::string>{"ALT.TXT"}));  // the new bytes have no name yet
  EXPECT_EQ(dos::replace_commit(r), 0);
  EXPECT_EQ(zevtest::read_file(ziel("ALT.TXT")), "neu");
  EXPECT_EQ(temps(), 0u);
  EXPECT_FALSE(r.begun);

  // Abandoned: the target as it was. A new name keeps its spelling.
  ASSERT_EQ(begin("C:\\ZIEL\\ALT.TXT", &r, "verworfen"), 0);
  dos::replace_abandon(r);
  EXPECT_EQ(zevtest::read_file(ziel("ALT.TXT")), "neu");
  ASSERT_EQ(begin("ziel\\Neu.txt", &r), 0);  // relative to the root of C
  EXPECT_EQ(dos::replace_commit(r), 0);
  EXPECT_EQ(zevtest::read_file(ziel("Neu.txt")), "neu");
  EXPECT_EQ(temps(), 0u);
}

TEST_F(Replace, RefusedTargetsStayAsTheyWere) {
  mkdirs("c/ziel/ORDNER.TXT");
  touch("c/ziel/FEST.TXT", "fest", 0444);
  ASSERT_EQ(::symlink("/nirgends", ziel("LINK.TXT").c_str()), 0);
  touch("c/ziel/DA.TXT", "da");
  struct Case {
    const char* what;
    const char* target;
    unsigned flags;
    int begin, commit;
  };
  const Case cases[] = {
      {"a folder in its place", "C:\\ZIEL\\ORDNER.TXT", dos::kReplaceExisting, 0, dos::kAccessDenied},
      {"a read-only file", "C:\\ZIEL\\FEST.TXT", dos::kReplaceExisting, 0, dos::kAccessDenied},
      {"a link that is not seen", "C:\\ZIEL\\LINK.TXT", dos::kReplaceExisting, 0, dos::kAccessDenied},
      {"a name DOS refuses", "C:\\ZIEL\\A*B.TXT", dos::kReplaceExisting, 0, dos::kPathNotFound},
      {"a folder on the way that does not exist", "C:\\FEHLT\\X.TXT", dos::kReplaceExisting, dos::kPathNotFound, 0},
      {"a drive that does not exist", "Q:\\X.TXT", dos::kReplaceExisting, dos::kPathNotFound, 0},
      {"a folder, no file", "C:\\ZIEL\\", dos::kReplaceExisting, dos::kPathNotFound, 0},
      {"an existing file kept", "C:\\ZIEL\\DA.TXT", dos::kKeepExisting, 0, dos::kFileExists},
      {"a link not seen kept too", "C:\\ZIEL\\LINK.TXT", dos::kKeepExisting, 0, dos::kFileExists},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    dos::Replacement r;
    ASSERT_EQ(begin(k.target, &r, "neu", k.flags), k.begin);
    if (k.begin == 0) {
      EXPECT_EQ(dos::replace_commit(r), k.commit);
    }
    EXPECT_FALSE(r.begun);
    EXPECT_EQ(temps(), 0u);
  }
  EXPECT_EQ(zevtest::read_file(ziel("FEST.TXT")), "fest");
  EXPECT_EQ(zevtest::read_file(ziel("DA.TXT")), "da");
  char target[64] = {};
  EXPECT_GT(::readlink(ziel("LINK.TXT").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "/nirgends");
}

// Without replacement a target that appears after the begin stays: the
// check is the rename itself.
TEST_F(Replace, KeepExistingHoldsAgainstATargetMadeMeanwhile) {
  dos::Replacement dos_named, host_named, free_name;
  ASSERT_EQ(begin("C:\\ZIEL\\SPAET.TXT", &dos_named, "neu", dos::kKeepExisting), 0);
  ASSERT_EQ(dos::replace_begin_host("C:\\ZIEL", "plan.dxf", &host_named, dos::kKeepExisting), 0);
  ASSERT_EQ(dos::replace_begin_host("C:\\ZIEL", "frei.dxf", &free_name, dos::kKeepExisting), 0);
  touch("c/ziel/SPAET.TXT", "von nebenan");
  touch("c/ziel/plan.dxf", "von nebenan");
  EXPECT_EQ(dos::replace_commit(dos_named), dos::kFileExists);
  std::vector<int> errors;
  dos::replace_commit({&host_named, &free_name}, &errors);
  EXPECT_EQ(errors, (std::vector<int>{dos::kFileExists, 0}));
  EXPECT_EQ(zevtest::read_file(ziel("SPAET.TXT")), "von nebenan");
  EXPECT_EQ(zevtest::read_file(ziel("plan.dxf")), "von nebenan");
  EXPECT_TRUE(zevtest::file_exists(ziel("frei.dxf")));
  EXPECT_EQ(temps(), 0u);
}

// A host tool names its outputs by host names, in full and compared as the
// host compares them: plan.hgl is not PLAN.HGL, although DOS takes both for
// one name.
TEST_F(Replace, HostNamedTargets) {
  touch("c/ziel/PLAN.HGL", "alt");
  touch("c/ziel/fest.ps", "fest", 0444);
  const char* names[] = {"Zeichnung vom Haus.dxf", "plan.hgl", "fest.ps", "a/b.ps"};
  dos::Replacement r[4];
  std::vector<dos::Replacement*> all;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(dos::replace_begin_host("C:\\ZIEL\\", names[i], &r[i]), 0) << names[i];
    uint32_t n = 0;
    ASSERT_EQ(dos::write(r[i].handle, names[i], 3, &n), 0);
    all.push_back(&r[i]);
  }
  std::vector<int> errors;
  dos::replace_commit(all, &errors);
  EXPECT_EQ(errors, (std::vector<int>{0, 0, dos::kAccessDenied, dos::kPathNotFound}));
  EXPECT_EQ(zevtest::read_file(ziel("Zeichnung vom Haus.dxf")), "Zei");
  EXPECT_EQ(zevtest::read_file(ziel("PLAN.HGL")), "alt");
  EXPECT_EQ(zevtest::read_file(ziel("plan.hgl")), "pla");
  EXPECT_EQ(zevtest::read_file(ziel("fest.ps")), "fest");
  EXPECT_EQ(temps(), 0u);
  EXPECT_EQ(dos::replace_begin_host("C:\\ZIEL\\FEHLT", "x.ps", &r[0]), dos::kPathNotFound);
}

// No file is ever erased for its name: neither names of the writer's form
// that a killed run may have left, nor a user's files that look like them.
TEST_F(Replace, NothingIsErasedForItsName) {
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  auto number = [](long id) {
    std::string s = "00000";
    for (int i = 4; i >= 0; --i, id /= 36) s[static_cast<size_t>(i)] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[id % 36];
    return s;
  };
  const std::set<std::string> kept = {"ZV$" + number(gone) + ".001",  // of a process that ended
                                      "ZV$" + number(::getpid()) + ".001",
                                      "ZV$0ABCD.DOC",
                                      "zv$12345.txt",
                                      "ZEVANORT.TMP",
                                      "zevaaaaa.tmp",
                                      "ZEVB0000.TMP",
                                      "HAUS.HGL"};
  for (const std::string& n : kept) touch("c/ziel/" + n, "nicht anfassen");
  for (const unsigned flags : {dos::kReplaceExisting, dos::kKeepExisting}) {
    dos::Replacement r;
    ASSERT_EQ(begin("C:\\ZIEL\\NEU.HGL", &r, "neu", flags), 0);
    dos::replace_abandon(r);
    ASSERT_EQ(begin("C:\\ZIEL\\NEU.HGL", &r, "neu", flags), 0);
    EXPECT_EQ(dos::replace_commit(r), flags == dos::kKeepExisting ? dos::kFileExists : 0);
  }
  for (const std::string& n : kept) EXPECT_EQ(zevtest::read_file(ziel(n)), "nicht anfassen") << n;
}

// Where the host's file system has no files without a name, the temporary
// file takes a name of the writer's form with a random part, and is erased
// only while that name is still the very file the writer made.
TEST_F(Replace, NamedTemporaryFilesAreErasedOnlyWhileTheyAreTheirOwn) {
  dos::host::use_unnamed_files(false);
  touch("c/ziel/HAUS.HGL", "alt");
  dos::Replacement a, b;
  ASSERT_EQ(begin("C:\\ZIEL\\HAUS.HGL", &a, "a"), 0);
  ASSERT_EQ(begin("C:\\ZIEL\\HAUS.HGL", &b, "b"), 0);
  const std::vector<std::string> t = zevtest::temp_files(c + "/ziel");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NE(t[0].substr(3, 5), t[1].substr(3, 5));
  // Somebody puts a file of their own under b's name: abandoning b and the
  // program's end leave it alone.
  const std::string theirs = a.temp == t[0] ? t[1] : t[0];
  ASSERT_EQ(::unlink(ziel(theirs).c_str()), 0);
  touch("c/ziel/" + theirs, "ihre Datei");
  dos::replace_abandon(b);
  EXPECT_EQ(zevtest::read_file(ziel(theirs)), "ihre Datei");
  EXPECT_EQ(dos::replace_commit(a), 0);
  EXPECT_EQ(zevtest::read_file(ziel("HAUS.HGL")), "a");
  EXPECT_TRUE(halted_copy());
  EXPECT_EQ(names(), (std::set<std::string>{"HAUS.HGL", theirs}));
  dos::host::use_unnamed_files(true);
}

// A program that ends before commit leaves no temporary file; a child
// process (a copy of the program) writes through the handle and ends without
// erasing what its parent holds.
TEST_F(Replace, HeldOnTheExitChainOfItsOwnProcess) {
  touch("c/ziel/HAUS.HGL", "alt");
  ASSERT_TRUE(halted_copy());
  EXPECT_EQ(temps(), 0u);
  EXPECT_EQ(zevtest::read_file(ziel("HAUS.HGL")), "alt");

  dos::Replacement r;
  ASSERT_EQ(dos::replace_begin("C:\\ZIEL\\HAUS.HGL", &r), 0);
  pid_t child = ::fork();
  if (child == 0) {
    uint32_t n = 0;
    int e = dos::write(r.handle, "vom Kind", 8, &n);
    dos::run_exit_chain();
    ::_exit(e == 0 && n == 8 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(names(), (std::set<std::string>{"HAUS.HGL"}));
  EXPECT_EQ(dos::replace_commit(r), 0);
  EXPECT_EQ(zevtest::read_file(ziel("HAUS.HGL")), "vom Kind");
}

TEST_F(Replace, CopyModeMakesTheNewFileRunnable) {
  touch("c/prog", "#!/bin/sh\n", 0755);
  dos::Replacement r;
  ASSERT_EQ(begin("C:\\ZIEL\\PROG", &r), 0);
  EXPECT_EQ(dos::replace_copy_mode(r, "C:\\PROG"), 0);
  EXPECT_EQ(dos::replace_copy_mode(r, "C:\\FEHLT"), dos::kFileNotFound);
  ASSERT_EQ(dos::replace_commit(r), 0);
  struct stat st;
  ASSERT_EQ(::stat(ziel("PROG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0111, 0111u);
}

// On an emulated disk the new bytes count while they are written; an
// abandoned file gives them back, a committed one gives back the old file's.
TEST_F(Replace, EmulatedDiskBytes) {
  use_drives("C=" + c + ";D=" + d + ":100000:1000");
  touch("d/ALT.TXT", std::string(300, 'a'));
  dos::Replacement r;
  ASSERT_EQ(begin("D:\\ALT.TXT", &r, std::string(600, 'n')), 0);
  EXPECT_EQ(dos::disk_free(4), 400);
  dos::replace_abandon(r);
  EXPECT_EQ(dos::disk_free(4), 1000);
  ASSERT_EQ(begin("D:\\ALT.TXT", &r, std::string(600, 'n')), 0);
  ASSERT_EQ(dos::replace_commit(r), 0);
  EXPECT_EQ(dos::disk_free(4), 700);
  // A write beyond the free bytes stores what fits.
  ASSERT_EQ(dos::replace_begin("D:\\VOLL.TXT", &r), 0);
  uint32_t n = 0;
  const std::string big(800, 'v');
  EXPECT_EQ(dos::write(r.handle, big.data(), 800, &n), 0);
  EXPECT_EQ(n, 700u);
  dos::replace_abandon(r);
  EXPECT_EQ(dos::disk_free(4), 700);
}

}  // namespace
