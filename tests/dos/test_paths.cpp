// Drives, DOS paths and names on a real temporary tree: resolution both
// ways, find first/next, files, free space and the environment.
#include <sys/statvfs.h>

#include "dos_fixture.h"
#include "platform/dos/cp437.h"

namespace {

// Reads a whole file through the DOS layer.
std::string dos_read(const std::string& name, int* err) {
  dos::Handle h;
  *err = dos::open(name, dos::OpenMode::Read, &h);
  if (*err) return "";
  std::string s(4096, '\0');
  uint32_t got = 0;
  dos::read(h, s.data(), 4096, &got);
  dos::close(h);
  s.resize(got);
  return s;
}

std::vector<std::string> find_all(const std::string& pattern, uint8_t attr, int* first_err = nullptr) {
  std::vector<std::string> r;
  dos::FindData f;
  int e = dos::find_first(pattern, attr, &f);
  if (first_err) *first_err = e;
  while (e == 0) {
    r.push_back(f.name);
    e = dos::find_next(&f);
  }
  return r;
}

}  // namespace

class Paths : public DosTree {
 protected:
  void SetUp() override {
    DosTree::SetUp();
    for (const char* dir : {"c/Work/Sub", "c/B\xC3\xBC" "cher", "c/long folder name", "d/sub"}) mkdirs(dir);
    for (const char* f : {"c/Work/notes.txt", "c/readme", "c/longfilename.txt", "c/B\xC3\xBC" "cher/Inhalt.txt",
                          "c/long folder name/x.txt", "d/x.dat", "d/sub/y.dat"})
      touch(f, f);
  }
};

TEST_F(Paths, DosPathsReachTheirHostFiles) {
  ASSERT_EQ(::chdir((c + "/Work").c_str()), 0);
  struct Case {
    std::string dos;
    const char* host;  // content of the file reached (its path), or nullptr
    int err;
  } cases[] = {
      {"notes.txt", "c/Work/notes.txt", 0},
      {"NOTES.TXT", "c/Work/notes.txt", 0},
      {".\\Sub\\..\\.\\notes.txt", "c/Work/notes.txt", 0},
      {"C:/Work//SUB/../notes.txt", "c/Work/notes.txt", 0},
      {"c:notes.txt", "c/Work/notes.txt", 0},
      {"..\\readme", "c/readme", 0},
      {"\\README", "c/readme", 0},
      {"C:\\LON~X1DX.TXT", "c/longfilename.txt", 0},
      {"\\longfilename.txt", "c/longfilename.txt", 0},  // the host name spelt out
      {"\\LON~PQBK\\X.TXT", "c/long folder name/x.txt", 0},
      {T("\\BÜCHER\\INHALT.TXT"), "c/B\xC3\xBC" "cher/Inhalt.txt", 0},
      {T("c:\\bücher\\inhalt.txt"), "c/B\xC3\xBC" "cher/Inhalt.txt", 0},
      {"D:x.dat", "d/x.dat", 0},
      {"D:\\SUB\\Y.DAT", "d/sub/y.dat", 0},
      {"nope.txt", nullptr, dos::kFileNotFound},
      {"\\nope\\x.txt", nullptr, dos::kPathNotFound},
      {"\\readme\\x.txt", nullptr, dos::kPathNotFound},
      {"\\..\\readme", nullptr, dos::kPathNotFound},
      {"Q:\\readme", nullptr, dos::kPathNotFound},
      {"\\longfilenameX.txt", nullptr, dos::kFileNotFound},
      {"Sub", nullptr, dos::kAccessDenied},
  };
  for (const Case& k : cases) {
    int err = -1;
    std::string got = dos_read(k.dos, &err);
    EXPECT_EQ(err, k.err) << k.dos;
    if (k.host) {
      EXPECT_EQ(got, k.host) << k.dos;
    }
  }
}

TEST_F(Paths, HostFoldersShowTheirDosPath) {
  struct Case {
    std::string host;
    std::string dos;
  } cases[] = {
      {c, "C:\\"},
      {c + "/Work/Sub", "C:\\WORK\\SUB"},
      {c + "/B\xC3\xBC" "cher", T("C:\\BÜCHER")},
      {c + "/long folder name", "C:\\LON~PQBK"},
      {d, "D:\\"},
      {d + "/sub", "D:\\SUB"},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(::chdir(k.host.c_str()), 0);
    EXPECT_EQ(dos::current_dir(), k.dos) << k.host;
    // And back: changing to the DOS path from elsewhere reaches the folder.
    ASSERT_EQ(::chdir(root.c_str()), 0);
    dos::reset();
    if (k.dos[0] == 'D') {
      EXPECT_EQ(dos::select_drive(3), 0);
    }
    EXPECT_EQ(dos::change_dir(k.dos), 0) << k.dos;
    EXPECT_EQ(cwd(), k.host);
  }
}

TEST_F(Paths, ChangeDirFailsWithoutChangingAnything) {
  ASSERT_EQ(dos::change_dir("WORK"), 0);
  for (const char* bad : {"nope", "\\Work\\notes.txt", "\\..", "Q:\\", "", "..\\..\\x"}) {
    EXPECT_NE(dos::change_dir(bad), 0) << bad;
    EXPECT_EQ(cwd(), c + "/Work") << bad;
  }
  EXPECT_EQ(dos::change_dir("nope"), dos::kPathNotFound);
  EXPECT_EQ(dos::change_dir("..\\LON~PQBK"), 0);
  EXPECT_EQ(cwd(), c + "/long folder name");
  EXPECT_EQ(dos::change_dir("\\"), 0);
  EXPECT_EQ(cwd(), c);
}

TEST_F(Paths, EachDriveKeepsItsCurrentDirectory) {
  ASSERT_EQ(dos::change_dir("\\WORK"), 0);
  EXPECT_EQ(dos::current_drive(), 2);
  // Changing D's directory leaves the current drive and its folder alone.
  EXPECT_EQ(dos::change_dir("D:\\SUB"), 0);
  EXPECT_EQ(dos::current_dir(), "C:\\WORK");
  std::string p;
  EXPECT_EQ(dos::get_current_dir(4, &p), 0);
  EXPECT_EQ(p, "SUB");
  EXPECT_EQ(dos::get_current_dir(0, &p), 0);
  EXPECT_EQ(p, "WORK");
  EXPECT_EQ(dos::get_current_dir(1, &p), dos::kInvalidDrive);

  EXPECT_EQ(dos::select_drive(3), 0);
  EXPECT_EQ(dos::current_drive(), 3);
  EXPECT_EQ(dos::current_dir(), "D:\\SUB");
  EXPECT_EQ(cwd(), d + "/sub");
  EXPECT_EQ(dos::select_drive(2), 0);
  EXPECT_EQ(dos::current_dir(), "C:\\WORK");
  EXPECT_EQ(dos::select_drive(7), dos::kInvalidDrive);
  EXPECT_EQ(dos::current_drive(), 2);
  EXPECT_EQ(cwd(), c + "/Work");
}

TEST_F(Paths, DrivesTableReportsBadEntriesOnce) {
  ::testing::internal::CaptureStderr();
  use_drives("C=/no/such/folder;5=/;D;E=relative;;C=" + c + ";G=" + c + ":12:x;");
  EXPECT_EQ(dos::current_drive(), 2);
  EXPECT_EQ(dos::select_drive(3), dos::kInvalidDrive);
  EXPECT_EQ(dos::disk_free(7), -1);
  std::string err = ::testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  for (size_t pos = 0, e; (e = err.find('\n', pos)) != std::string::npos; pos = e + 1)
    lines.push_back(err.substr(pos, e - pos));
  ASSERT_EQ(lines.size(), 5u) << err;
  EXPECT_NE(lines[0].find("C=/no/such/folder"), std::string::npos);
  EXPECT_NE(lines[4].find(":12:x"), std::string::npos);

  // Outside every drive: the first drive listed, at its root.
  ASSERT_EQ(::chdir(root.c_str()), 0);
  use_drives("D=" + d + ";C=" + c);
  EXPECT_EQ(dos::current_dir(), "D:\\");
  EXPECT_EQ(cwd(), d);
}

TEST_F(Paths, FindListsByPatternAndAttributes) {
  mkdirs("c/find/sub");
  for (const char* f : {"c/find/b.txt", "c/find/A.TXT", "c/find/readme", "c/find/.hid"}) touch(f, "12345");
  touch("c/find/ro.dat", "x", 0444);
  ASSERT_EQ(::mkfifo((c + "/find/pipe").c_str(), 0644), 0);
  using V = std::vector<std::string>;
  struct Case {
    std::string pattern;
    uint8_t attr;
    V names;
  } cases[] = {
      {"\\FIND\\*.*", 0, V{"A.TXT", "B.TXT", "README", "RO.DAT"}},
      {"C:\\find\\\\*.*", 0, V{"A.TXT", "B.TXT", "README", "RO.DAT"}},
      {"\\FIND\\*.*", dos::kAttrDirectory, V{".", "..", "A.TXT", "B.TXT", "README", "RO.DAT", "SUB"}},
      {"\\FIND\\*.*", dos::kAttrHidden, V{"HID~W65K", "A.TXT", "B.TXT", "README", "RO.DAT"}},
      {"\\FIND\\*.*", dos::kAttrSystem, V{"A.TXT", "B.TXT", "PIPE", "README", "RO.DAT"}},
      {"\\FIND\\*.txt", 0x3F, V{"A.TXT", "B.TXT"}},
      {"\\FIND\\*", 0x3F, V{".", "..", "HID~W65K", "PIPE", "README", "SUB"}},
      {"\\FIND\\?.TXT", 0, V{"A.TXT", "B.TXT"}},
      {"\\FIND\\*.*", dos::kAttrVolume, V{}},
      {"\\*.*", dos::kAttrDirectory, V{T("BÜCHER"), "WORK", "FIND", "LON~PQBK", "LON~X1DX.TXT", "README"}},
  };
  for (const Case& k : cases) EXPECT_EQ(find_all(k.pattern, k.attr), k.names) << k.pattern << " " << int(k.attr);

  dos::FindData f;
  ASSERT_EQ(dos::find_first("\\FIND\\RO.DAT", 0, &f), 0);
  EXPECT_EQ(f.attr, dos::kAttrReadOnly | dos::kAttrArchive);
  EXPECT_EQ(f.size, 1u);
  ASSERT_EQ(dos::find_first("\\FIND\\SUB", dos::kAttrDirectory, &f), 0);
  EXPECT_EQ(f.attr, dos::kAttrDirectory);

  int e = 0;
  find_all("\\nope\\*.*", 0, &e);
  EXPECT_EQ(e, dos::kPathNotFound);
  find_all("\\FIND\\*.xyz", 0, &e);
  EXPECT_EQ(e, dos::kNoMoreFiles);
}

TEST_F(Paths, FilesAreCreatedOpenedAndErasedByDosName) {
  dos::Handle h;
  ASSERT_EQ(dos::create("New.Txt", &h), 0);
  uint32_t n;
  ASSERT_EQ(dos::write(h, "abc", 3, &n), 0);
  int32_t len = 0;
  EXPECT_EQ(dos::file_length(h, &len), 0);
  EXPECT_EQ(len, 3);
  uint16_t info = 1;
  EXPECT_EQ(dos::get_device_info(h, &info), 0);
  EXPECT_EQ(info & 0x80, 0);
  EXPECT_EQ(dos::set_device_info(h, info | 0x20), 0);
  dos::close(h);
  EXPECT_EQ(dos::set_device_info(h, 0), dos::kInvalidHandle);
  // The same DOS name in other letters is the same file, truncated.
  ASSERT_EQ(dos::create("NEW.TXT", &h), 0);
  dos::close(h);
  EXPECT_EQ(zevtest::read_file(c + "/New.Txt"), "");
  EXPECT_FALSE(zevtest::file_exists(c + "/NEW.TXT"));
  // A long name is cut to 8.3, as DOS cuts it.
  ASSERT_EQ(dos::create("toolongname.text", &h), 0);
  dos::close(h);
  EXPECT_TRUE(zevtest::file_exists(c + "/toolongn.tex"));

  touch("c/ro.txt", "r", 0444);
  struct Case {
    const char* what;
    int got, want;
  } cases[] = {
      {"create in a missing folder", dos::create("\\nope\\x.txt", &h), dos::kPathNotFound},
      {"create a bad name", dos::create("a*b.txt", &h), dos::kPathNotFound},
      {"create over a folder", dos::create("WORK", &h), dos::kAccessDenied},
      {"create over a read-only file", dos::create("ro.txt", &h), dos::kAccessDenied},
      {"open read-only to write", dos::open("RO.TXT", dos::OpenMode::Write, &h), dos::kAccessDenied},
      {"erase a missing file", dos::erase("nope.txt"), dos::kFileNotFound},
      {"erase in a missing folder", dos::erase("\\nope\\x"), dos::kPathNotFound},
      {"erase a folder", dos::erase("WORK"), dos::kAccessDenied},
      {"erase a read-only file", dos::erase("ro.txt"), dos::kAccessDenied},
      {"erase by alias", dos::erase("LON~X1DX.TXT"), 0},
      {"erase a small-letter name in capitals", dos::erase("README"), 0},
  };
  for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.what;
  EXPECT_FALSE(zevtest::file_exists(c + "/longfilename.txt"));
  EXPECT_FALSE(zevtest::file_exists(c + "/readme"));
  EXPECT_TRUE(zevtest::file_exists(c + "/ro.txt"));
  ASSERT_EQ(dos::open("RO.TXT", dos::OpenMode::Read, &h), 0);
  dos::close(h);
}

TEST_F(Paths, ReplacePutsAFileInThePlaceOfAnother) {
  touch("c/new.tmp", "new bytes");
  touch("c/keep.txt", "old");
  EXPECT_EQ(dos::replace("NEW.TMP", "KEEP.TXT"), 0);
  EXPECT_EQ(zevtest::read_file(c + "/keep.txt"), "new bytes");
  EXPECT_FALSE(zevtest::file_exists(c + "/new.tmp"));
  touch("c/a.tmp", "a");
  EXPECT_EQ(dos::replace("a.tmp", "\\WORK\\fresh.txt"), 0);  // a new name in another folder
  EXPECT_EQ(zevtest::read_file(c + "/Work/fresh.txt"), "a");
  touch("c/ro.txt", "r", 0444);
  touch("c/b.tmp", "b");
  struct Case {
    const char* what;
    int got, want;
  } cases[] = {
      {"a missing source", dos::replace("nope.tmp", "x.txt"), dos::kFileNotFound},
      {"a folder as source", dos::replace("WORK", "x.txt"), dos::kAccessDenied},
      {"over a folder", dos::replace("b.tmp", "WORK"), dos::kAccessDenied},
      {"over a read-only file", dos::replace("b.tmp", "ro.txt"), dos::kAccessDenied},
      {"into a missing folder", dos::replace("b.tmp", "\\nope\\x.txt"), dos::kPathNotFound},
      {"to a name DOS refuses", dos::replace("b.tmp", "a*b.txt"), dos::kPathNotFound},
  };
  for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.what;
  EXPECT_EQ(zevtest::read_file(c + "/b.tmp"), "b");
  EXPECT_EQ(zevtest::read_file(c + "/ro.txt"), "r");
}

TEST_F(Paths, FreeSpaceOfRealAndEmulatedDisks) {
  mkdirs("a");
  mkdirs("b");
  use_drives("C=" + c + ";A=" + root + "/a:1457664:1000000;B=" + root + "/b:5000000000:4000000000");
  struct statvfs v;
  ASSERT_EQ(::statvfs(c.c_str(), &v), 0);
  auto cap = [](unsigned long long x) { return x > 2147483647ull ? 2147483647 : static_cast<int32_t>(x); };
  // The host value may move a little between the two reads.
  EXPECT_NEAR(dos::disk_free(3), cap(static_cast<unsigned long long>(v.f_bavail) * v.f_frsize), 1 << 20);
  EXPECT_EQ(dos::disk_size(3), cap(static_cast<unsigned long long>(v.f_blocks) * v.f_frsize));
  EXPECT_EQ(dos::disk_size(0), dos::disk_size(3));
  EXPECT_EQ(dos::disk_free(1), 1000000);
  EXPECT_EQ(dos::disk_size(1), 1457664);
  EXPECT_EQ(dos::disk_free(2), 2147483647);
  EXPECT_EQ(dos::disk_size(2), 2147483647);
  EXPECT_EQ(dos::disk_free(4), -1);
  EXPECT_EQ(dos::disk_size(26), -1);
  ASSERT_EQ(dos::select_drive(0), 0);
  EXPECT_EQ(dos::disk_free(0), 1000000);
  EXPECT_EQ(dos::current_dir(), "A:\\");
}

TEST_F(Paths, PathOfTheEnvironment) {
  std::string saved = ::getenv("PATH") ? ::getenv("PATH") : "";
  touch("c/afile");
  mkdirs("outside");
  std::string host = c + "/Work:relative::/no/such:" + c + "/afile:" + root + "/outside:" + d + "/sub/:" + c +
                     "/long folder name";
  ::setenv("PATH", host.c_str(), 1);
  EXPECT_EQ(dos::get_env("PATH"), "C:\\WORK;D:\\SUB;C:\\LON~PQBK");
  EXPECT_EQ(dos::get_env("path"), "C:\\WORK;D:\\SUB;C:\\LON~PQBK");
  ::setenv("ZEVANORT_PATH", "C:\\DOS;;c:\\zev\\", 1);
  EXPECT_EQ(dos::get_env("PATH"), "C:\\DOS;;c:\\zev\\");
  ::setenv("ZEVANORT_PATH", "", 1);
  EXPECT_EQ(dos::get_env("PATH"), "");
  ::setenv("PATH", saved.c_str(), 1);
}
