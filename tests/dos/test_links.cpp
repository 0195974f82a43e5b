// Symbolic links and the current directory: a DOS path never leads out of
// its drive, and the DOS current directory and the host working directory
// are the same place after every change.
#include <sys/wait.h>

#include <cstdlib>

#include "dos_fixture.h"
#include "platform/dos/names.h"

namespace {

std::string host_cwd() {
  char* p = ::getcwd(nullptr, 0);
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

int open_read(const std::string& name, std::string* content = nullptr) {
  dos::Handle h;
  int e = dos::open(name, dos::OpenMode::Read, &h);
  if (e) return e;
  std::string s(256, '\0');
  uint32_t got = 0;
  dos::read(h, s.data(), 256, &got);
  dos::close(h);
  if (content) *content = s.substr(0, got);
  return 0;
}

int create_write(const std::string& name, const std::string& bytes) {
  dos::Handle h;
  int e = dos::create(name, &h);
  if (e) return e;
  uint32_t n;
  dos::write(h, bytes.data(), static_cast<uint32_t>(bytes.size()), &n);
  dos::close(h);
  return 0;
}

std::vector<std::string> listing(const std::string& pattern) {
  std::vector<std::string> r;
  dos::FindData f;
  for (int e = dos::find_first(pattern, dos::kAttrDirectory | dos::kAttrSystem, &f); e == 0; e = dos::find_next(&f))
    r.push_back(f.name);
  return r;
}

}  // namespace

// Drive C holds links of every kind; "out" beside the drives is outside.
class Links : public DosTree {
 protected:
  void SetUp() override {
    DosTree::SetUp();
    mkdirs("c/Work");
    mkdirs("d/sub");
    mkdirs("out");
    touch("c/Work/notes.txt", "notes");
    touch("c/Work/prog", "#!/bin/sh\necho \"work $(pwd)\" >> \"$LOG\"\n", 0755);
    touch("c/prog", "#!/bin/sh\necho \"root $(pwd)\" >> \"$LOG\"\n", 0755);
    touch("d/sub/y.dat", "y");
    touch("out/secret.txt", "secret");
    link("../out", "c/link");                // a folder outside every drive
    link("../out/new.txt", "c/dang.txt");    // dangling, and outside
    link("missing.txt", "c/dangin.txt");     // dangling inside
    link("loop", "c/loop");                  // a loop
    link("Work", "c/inlink");                // a folder inside
    link("Work/notes.txt", "c/infile.txt");  // a file inside
    link(root + "/c/Work", "c/abslink");     // absolute, inside
    link("../d/sub", "c/todrive");           // onto drive D's folder
  }
  void link(const std::string& target, const std::string& rel) {
    ASSERT_EQ(::symlink(target.c_str(), (root + "/" + rel).c_str()), 0) << rel;
  }
};

TEST_F(Links, NoPathLeadsOutOfItsDrive) {
  touch("c/a.tmp", "a");
  struct Case {
    const char* what;
    int got, want;
  } cases[] = {
      {"open through a folder link leading out", open_read("LINK\\SECRET.TXT"), dos::kPathNotFound},
      {"erase through it", dos::erase("\\LINK\\SECRET.TXT"), dos::kPathNotFound},
      {"create through it", create_write("LINK\\NEW.TXT", "x"), dos::kPathNotFound},
      {"change into it", dos::change_dir("LINK"), dos::kPathNotFound},
      {"open a dangling link", open_read("DANG.TXT"), dos::kFileNotFound},
      {"create through a dangling link", create_write("DANG.TXT", "x"), dos::kAccessDenied},
      {"replace onto a dangling link", dos::replace("a.tmp", "dang.txt"), dos::kAccessDenied},
      {"erase a dangling link", dos::erase("dang.txt"), dos::kFileNotFound},
      {"create through a dangling link inside", create_write("dangin.txt", "x"), dos::kAccessDenied},
      {"open a loop", open_read("LOOP"), dos::kFileNotFound},
      {"change onto drive D's folder", dos::change_dir("TODRIVE"), dos::kPathNotFound},
      {"open there", open_read("C:\\TODRIVE\\Y.DAT"), dos::kPathNotFound},
      {"open through a link inside", open_read("INLINK\\NOTES.TXT"), 0},
      {"open through an absolute link inside", open_read("ABSLINK\\NOTES.TXT"), 0},
      {"open a file link inside", open_read("INFILE.TXT"), 0},
  };
  for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.what;
  EXPECT_EQ(zevtest::read_file(root + "/out/secret.txt"), "secret");
  EXPECT_FALSE(zevtest::file_exists(root + "/out/new.txt"));
  EXPECT_FALSE(zevtest::file_exists(root + "/out/NEW.TXT"));
  EXPECT_FALSE(zevtest::file_exists(c + "/missing.txt"));
  EXPECT_EQ(dos::current_dir(), "C:\\");
  // A listing shows only the links that stay inside.
  EXPECT_EQ(listing("*.*"), (std::vector<std::string>{"WORK", "A.TMP", "ABSLINK", "INFILE.TXT", "INLINK", "PROG"}));
  // Writing through a file link inside reaches its target.
  EXPECT_EQ(create_write("INFILE.TXT", "changed"), 0);
  EXPECT_EQ(zevtest::read_file(c + "/Work/notes.txt"), "changed");
  // A current directory whose link is turned out of the drive meanwhile
  // stays the folder it was: nothing goes out.
  ASSERT_EQ(dos::change_dir("INLINK"), 0);
  ASSERT_EQ(::unlink((c + "/inlink").c_str()), 0);
  link("../out", "c/inlink");
  EXPECT_EQ(create_write("x.txt", "x"), 0);
  EXPECT_EQ(open_read("SECRET.TXT"), dos::kFileNotFound);
  EXPECT_FALSE(zevtest::file_exists(root + "/out/x.txt"));
  EXPECT_TRUE(zevtest::file_exists(c + "/Work/x.txt"));
}

TEST_F(Links, TheHostWorksWhereTheDosLayerSays) {
  ::setenv("LOG", (root + "/log").c_str(), 1);
  struct Step {
    const char* what;
    int (*act)();
    int err;
    const char* dos;   // current directory after the step
    const char* host;  // host working directory below the temporary root
  } steps[] = {
      {"into a link inside", [] { return dos::change_dir("INLINK"); }, 0, "C:\\INLINK", "c/Work"},
      {"back up from it", [] { return dos::change_dir(".."); }, 0, "C:\\", "c"},
      {"through the absolute link", [] { return dos::change_dir("C:\\ABSLINK"); }, 0, "C:\\ABSLINK", "c/Work"},
      {"a link leading out", [] { return dos::change_dir("\\LINK"); }, dos::kPathNotFound, "C:\\ABSLINK", "c/Work"},
      {"onto drive D's folder", [] { return dos::change_dir("\\TODRIVE"); }, dos::kPathNotFound, "C:\\ABSLINK",
       "c/Work"},
      {"D's own directory", [] { return dos::change_dir("D:\\SUB"); }, 0, "C:\\ABSLINK", "c/Work"},
      {"select D", [] { return dos::select_drive(3); }, 0, "D:\\SUB", "d/sub"},
      {"select C again", [] { return dos::select_drive(2); }, 0, "C:\\ABSLINK", "c/Work"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.act(), s.err) << s.what;
    EXPECT_EQ(dos::current_dir(), s.dos) << s.what;
    EXPECT_EQ(host_cwd(), root + "/" + s.host) << s.what;
  }
  // Files and programs are taken where the DOS layer says it is.
  ASSERT_EQ(dos::change_dir("\\INLINK"), 0);
  EXPECT_EQ(create_write("made.txt", "m"), 0);
  EXPECT_TRUE(zevtest::file_exists(c + "/Work/made.txt"));
  ASSERT_EQ(dos::exec("prog.exe", ""), 0);
  EXPECT_EQ(zevtest::read_file(root + "/log"), "work " + c + "/Work\n");
  ::unsetenv("LOG");
}

TEST_F(Links, NestedDrivesKeepTheLongestPrefix) {
  // E's folder lies inside C's: plain paths of C reach it, and a host folder
  // is named after the drive of the longest prefix.
  use_drives("C=" + c + ";E=" + c + "/Work");
  std::string s;
  EXPECT_EQ(open_read("C:\\WORK\\NOTES.TXT", &s), 0);
  EXPECT_EQ(s, "notes");
  EXPECT_EQ(open_read("E:\\NOTES.TXT"), 0);
  EXPECT_EQ(open_read("C:\\INLINK\\NOTES.TXT"), 0);  // a link inside C, into E's folder
  EXPECT_EQ(dos::change_dir("C:\\WORK"), 0);
  EXPECT_EQ(dos::current_dir(), "C:\\WORK");
  EXPECT_EQ(host_cwd(), c + "/Work");
  ASSERT_EQ(::chdir((c + "/Work").c_str()), 0);  // somebody else moves the host
  dos::reset();
  EXPECT_EQ(dos::current_dir(), "E:\\");
}

TEST_F(Links, AFolderTheHostWillNotEnter) {
  // Run as a user who may not enter the folder (root may enter any).
  mkdirs("c/locked");
  ASSERT_EQ(::chmod((c + "/locked").c_str(), 0600), 0);
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(90);
        dos::reset();
        int e = dos::change_dir("LOCKED");
        bool same = dos::current_dir() == "C:\\" && host_cwd() == c;
        std::_Exit(e == dos::kAccessDenied && same ? 0 : 10 + e);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Links, AWorkingDirectoryDeeperThanTheHostsPathBuffer) {
  // Deeper than PATH_MAX: built and entered a folder at a time.
  ASSERT_EQ(::chdir(c.c_str()), 0);
  std::string name(100, 'f'), alias = dos::names::alias(name, 0), deep = c;
  for (int i = 0; i < 45; ++i) {
    ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(name.c_str()), 0);
    deep += "/" + name;
  }
  ASSERT_GT(deep.size(), size_t{PATH_MAX});
  std::string want = "C:";
  for (int i = 0; i < 45; ++i) want += "\\" + alias;
  EXPECT_EQ(dos::current_dir(), want);
  EXPECT_EQ(create_write("deep.txt", "d"), 0);
  EXPECT_EQ(open_read("DEEP.TXT"), 0);
  ASSERT_EQ(dos::change_dir("\\"), 0);
  EXPECT_EQ(host_cwd(), c);
  ASSERT_EQ(dos::change_dir(want), 0);
  EXPECT_EQ(host_cwd(), deep);
  EXPECT_EQ(open_read("deep.txt"), 0);
  EXPECT_EQ(dos::erase("deep.txt"), 0);
  ASSERT_EQ(::chdir(c.c_str()), 0);
  std::system(("rm -rf " + c + "/" + name).c_str());
}
