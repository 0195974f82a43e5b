// Drives, DOS paths and names on a real temporary tree: resolution both
// ways, find first/next, files, free space and the environment.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include <algorithm>
#include <functional>

#include "dos_fixture.h"
#include "platform/dos/cp437.h"
#include "platform/dos/disk.h"
#include "platform/dos/names.h"

namespace {

// Reads a whole file through the DOS layer.
std::string dos_read(const std::string& name, int* err) {
  dos::Handle h;
  *err = dos::open(name, dos::OpenMode::Read, &h);
  // An empty result means either a failure or an empty file, so callers tell them apart by *err.
  // It is 0 only when the open worked.
  if (*err) return "";
  // One read of at most 4096 bytes: a longer file would come back cut, so test contents stay below
  // that.
  std::string s(4096, '\0');
  uint32_t got = 0;
  dos::read(h, s.data(), 4096, &got);
  dos::close(h);
  s.resize(got);
  return s;
}

// Names come back in the order the DOS layer delivers them, and the tests compare that order too.
// first_err gets the answer of find_first alone, which lets a caller tell a missing folder from a
// folder without a match. The code that ends the loop is dropped.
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
    // The base goes first: it makes the temporary root and mounts C and D, and mkdirs and touch
    // build below that root.
    DosTree::SetUp();
    // The literal is split after \xBC because a hex escape takes every hex digit that follows.
    // Written in one piece, the 'c' of "cher" would become part of the escape.
    for (const char* dir : {"c/Work/Sub",
                            "c/B\xC3\xBC"
                            "cher",
                            "c/long folder name", "d/sub"})
      mkdirs(dir);
    // Each file holds its own path below the root as its content, so reading it back proves which
    // file a DOS path reached.
    for (const char* f : {"c/Work/notes.txt", "c/readme", "c/longfilename.txt",
                          "c/B\xC3\xBC"
                          "cher/Inhalt.txt",
                          "c/long folder name/x.txt", "d/x.dat", "d/sub/y.dat"})
      touch(f, f);
  }
};

TEST_F(Paths, DosPathsReachTheirHostFiles) {
  // The host directory is moved without a reset, so the relative cases also check that the DOS
  // layer starts from where the host stands. For example, "..\readme" from Work has to reach
  // c/readme.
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
      {T("\\BÜCHER\\INHALT.TXT"),
       "c/B\xC3\xBC"
       "cher/Inhalt.txt",
       0},
      {T("c:\\bücher\\inhalt.txt"),
       "c/B\xC3\xBC"
       "cher/Inhalt.txt",
       0},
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
    // Cases that expect an error have no host path; for them the code alone is compared.
    if (k.host) {
      EXPECT_EQ(got, k.host) << k.dos;
    }
  }
}

// Checks both directions of the mapping: from a host folder to its DOS path, then from that path
// back to the same host folder.
TEST_F(Paths, HostFoldersShowTheirDosPath) {
  struct Case {
    std::string host;
    std::string dos;
  } cases[] = {
      {c, "C:\\"},
      {c + "/Work/Sub", "C:\\WORK\\SUB"},
      {c + "/B\xC3\xBC"
           "cher",
       T("C:\\BÜCHER")},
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
    // change_dir on another drive sets that drive's own directory but does not select it. After
    // the reset from outside both drives the current drive is C, so D has to be selected first or
    // the host would not move to D's folder.
    if (k.dos[0] == 'D') {
      EXPECT_EQ(dos::select_drive(3), 0);
    }
    EXPECT_EQ(dos::change_dir(k.dos), 0) << k.dos;
    EXPECT_EQ(cwd(), k.host);
  }
}

TEST_F(Paths, ChangeDirFailsWithoutChangingAnything) {
  ASSERT_EQ(dos::change_dir("WORK"), 0);
  // In turn: a missing folder, a file, a step above the root, a drive that is not mounted, an
  // empty path, and a path that climbs above the root from \WORK. A refused change must leave the
  // host directory alone.
  for (const char* bad : {"nope", "\\Work\\notes.txt", "\\..", "Q:\\", "", "..\\..\\x"}) {
    EXPECT_NE(dos::change_dir(bad), 0) << bad;
    EXPECT_EQ(cwd(), c + "/Work") << bad;
  }
  EXPECT_EQ(dos::change_dir("nope"), dos::kPathNotFound);
  // A relative path that works right after the failures shows that the DOS side still counts from
  // \WORK as well.
  EXPECT_EQ(dos::change_dir("..\\LON~PQBK"), 0);
  EXPECT_EQ(cwd(), c + "/long folder name");
  EXPECT_EQ(dos::change_dir("\\"), 0);
  EXPECT_EQ(cwd(), c);
}

TEST_F(Paths, EachDriveKeepsItsCurrentDirectory) {
  ASSERT_EQ(dos::change_dir("\\WORK"), 0);
  // current_drive and select_drive count from 0 for A, so C is 2 and D is 3.
  EXPECT_EQ(dos::current_drive(), 2);
  // Changing D's directory leaves the current drive and its folder alone.
  EXPECT_EQ(dos::change_dir("D:\\SUB"), 0);
  EXPECT_EQ(dos::current_dir(), "C:\\WORK");
  std::string p;
  // get_current_dir counts differently: 0 is the current drive, 1 is A and 4 is D. The path it
  // gives has neither the drive nor the leading backslash.
  EXPECT_EQ(dos::get_current_dir(4, &p), 0);
  EXPECT_EQ(p, "SUB");
  EXPECT_EQ(dos::get_current_dir(0, &p), 0);
  EXPECT_EQ(p, "WORK");
  // Drive 1 is A, which the fixture does not mount.
  EXPECT_EQ(dos::get_current_dir(1, &p), dos::kInvalidDrive);

  EXPECT_EQ(dos::select_drive(3), 0);
  EXPECT_EQ(dos::current_drive(), 3);
  EXPECT_EQ(dos::current_dir(), "D:\\SUB");
  // Selecting a drive moves the host into the directory remembered for it, here the one set by
  // change_dir("D:\\SUB") while C was current.
  EXPECT_EQ(cwd(), d + "/sub");
  EXPECT_EQ(dos::select_drive(2), 0);
  EXPECT_EQ(dos::current_dir(), "C:\\WORK");
  // 7 is H, not mounted. A refused selection keeps both the drive and the host directory.
  EXPECT_EQ(dos::select_drive(7), dos::kInvalidDrive);
  EXPECT_EQ(dos::current_drive(), 2);
  EXPECT_EQ(cwd(), c + "/Work");
}

TEST_F(Paths, DrivesTableReportsBadEntriesOnce) {
  ::testing::internal::CaptureStderr();
  // Six entries are bad: a missing folder, a drive that is no letter, one without a folder, a
  // relative folder, and two with unusable disk numbers. The empty entry between two semicolons is
  // passed over silently, and the second C entry still counts although the first was refused.
  use_drives("C=/no/such/folder;5=/;D;E=relative;;C=" + c + ";G=" + c + ":12:x;H=" + d + ":10:11");
  EXPECT_EQ(dos::current_drive(), 2);
  EXPECT_EQ(dos::select_drive(3), dos::kInvalidDrive);
  // The disk calls count from 1 for A, so 7 is G and 8 is H. A drive refused in the table answers
  // -1.
  EXPECT_EQ(dos::disk_free(7), -1);
  EXPECT_EQ(dos::disk_free(8), -1);  // more free than in all
  // The capture covers the drive calls above as well as the setting, so exactly six lines means
  // that later calls do not report an entry again.
  std::string err = ::testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  for (size_t pos = 0, e; (e = err.find('\n', pos)) != std::string::npos; pos = e + 1)
    lines.push_back(err.substr(pos, e - pos));
  ASSERT_EQ(lines.size(), 6u) << err;
  EXPECT_NE(lines[0].find("C=/no/such/folder"), std::string::npos);
  EXPECT_NE(lines[4].find(":12:x"), std::string::npos);
  EXPECT_NE(lines[5].find(":10:11"), std::string::npos);

  // Outside every drive: the first drive listed, at its root.
  ASSERT_EQ(::chdir(root.c_str()), 0);
  // The order of the setting decides here, not the letter: D is listed before C, so D becomes
  // current and the host is moved into its folder.
  use_drives("D=" + d + ";C=" + c);
  EXPECT_EQ(dos::current_dir(), "D:\\");
  EXPECT_EQ(cwd(), d);
}

TEST_F(Paths, FindListsByPatternAndAttributes) {
  mkdirs("c/find/sub");
  // A leading dot makes a host file hidden to DOS; .hid is listed only when the hidden bit is
  // asked for.
  for (const char* f : {"c/find/b.txt", "c/find/A.TXT", "c/find/readme", "c/find/.hid"}) touch(f, "12345");
  // Mode 0444 shows as the read-only attribute. Such a file is listed even with attribute 0.
  touch("c/find/ro.dat", "x", 0444);
  // A FIFO counts as a system file and is listed only with the system bit.
  ASSERT_EQ(::mkfifo((c + "/find/pipe").c_str(), 0644), 0);
  using V = std::vector<std::string>;
  // The attribute adds kinds to the plain files instead of choosing one kind, except that the
  // volume bit alone finds nothing. Names are expected in the byte order of the host names, not of
  // the DOS names: WORK comes before FIND because the host names are Work and find, and capitals
  // sort before small letters.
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
  // The attribute is turned into an int because a uint8_t would print as a character.
  for (const Case& k : cases) EXPECT_EQ(find_all(k.pattern, k.attr), k.names) << k.pattern << " " << int(k.attr);

  dos::FindData f;
  ASSERT_EQ(dos::find_first("\\FIND\\RO.DAT", 0, &f), 0);
  EXPECT_EQ(f.attr, dos::kAttrReadOnly | dos::kAttrArchive);
  EXPECT_EQ(f.size, 1u);
  ASSERT_EQ(dos::find_first("\\FIND\\SUB", dos::kAttrDirectory, &f), 0);
  EXPECT_EQ(f.attr, dos::kAttrDirectory);

  int e = 0;
  // A missing folder and an existing folder without a match give different codes, both from
  // find_first.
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
  // Starts at a value other than 0, so that the call has to fill it in. For a file on disk the bit
  // 0x80 must come back clear.
  uint16_t info = 1;
  EXPECT_EQ(dos::get_device_info(h, &info), 0);
  EXPECT_EQ(info & 0x80, 0);
  EXPECT_EQ(dos::set_device_info(h, info | 0x20), 0);
  dos::close(h);
  // The handle was closed on the line before, so its number must no longer be accepted.
  EXPECT_EQ(dos::set_device_info(h, 0), dos::kInvalidHandle);
  // The same DOS name in other letters is the same file, truncated.
  ASSERT_EQ(dos::create("NEW.TXT", &h), 0);
  dos::close(h);
  // The file keeps the letters of its first creation. Creating NEW.TXT emptied New.Txt and made no
  // second file beside it.
  EXPECT_EQ(zevtest::read_file(c + "/New.Txt"), "");
  EXPECT_FALSE(zevtest::file_exists(c + "/NEW.TXT"));
  // A long name is cut to 8.3, as DOS cuts it.
  ASSERT_EQ(dos::create("toolongname.text", &h), 0);
  dos::close(h);
  EXPECT_TRUE(zevtest::file_exists(c + "/toolongn.tex"));

  // On the host, deleting a file depends on the rights of its folder, not on the file's own mode.
  // The refusal to erase ro.txt below therefore has to come from the DOS layer.
  touch("c/ro.txt", "r", 0444);
  // A plain host open of such a FIFO for reading or writing waits for the other end, so a DOS
  // layer that simply passed the open on would hang this test.
  ASSERT_EQ(::mkfifo((c + "/pipe").c_str(), 0644), 0);  // nobody at its other end
  // Opened past the DOS layer, so its number is a valid host descriptor but no DOS handle.
  // dos::close must refuse it and leave it open.
  int foreign = ::open((c + "/ro.txt").c_str(), O_RDONLY);
  dos::Handle twice;
  ASSERT_EQ(dos::open("RO.TXT", dos::OpenMode::Read, &twice), 0);
  ASSERT_EQ(dos::close(twice), 0);
  // The calls run while the array is built, from top to bottom; the loop below only compares. The
  // order matters, since the cases share one folder and the last two remove files.
  struct Case {
    const char* what;
    int got, want;
  } cases[] = {
      {"open a FIFO to read", dos::open("PIPE", dos::OpenMode::Read, &h), dos::kAccessDenied},
      {"open a FIFO to write", dos::open("PIPE", dos::OpenMode::Write, &h), dos::kAccessDenied},
      {"open a FIFO for both", dos::open("PIPE", dos::OpenMode::ReadWrite, &h), dos::kAccessDenied},
      {"create over a FIFO", dos::create("pipe", &h), dos::kAccessDenied},
      {"run a FIFO", dos::exec("pipe", ""), dos::kAccessDenied},
      {"close a handle opened elsewhere", dos::close(foreign), dos::kInvalidHandle},
      {"close a handle twice", dos::close(twice), dos::kInvalidHandle},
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
  // fcntl would answer -1 had the descriptor been closed.
  EXPECT_NE(::fcntl(foreign, F_GETFD), -1) << "the foreign handle stays open";
  ::close(foreign);
  EXPECT_FALSE(zevtest::file_exists(c + "/longfilename.txt"));
  EXPECT_FALSE(zevtest::file_exists(c + "/readme"));
  EXPECT_TRUE(zevtest::file_exists(c + "/ro.txt"));
  // The refused create, open and erase must leave the file usable, so it still opens for reading.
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
  // These calls also run while the array is built. All of them must fail, as b.tmp is the source
  // of five cases and has to be there for each.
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
      {"onto another drive", dos::replace("b.tmp", "D:\\x.txt"), dos::kNotSameDevice},
  };
  for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.what;
  // A refused replace leaves the source in place and the target unchanged.
  EXPECT_EQ(zevtest::read_file(c + "/b.tmp"), "b");
  EXPECT_EQ(zevtest::read_file(c + "/ro.txt"), "r");
}

TEST_F(Paths, FreeSpaceOfRealAndEmulatedDisks) {
  mkdirs("a");
  mkdirs("b");
  // A has numbers that fit a 32-bit result; B's size and free bytes both lie above 2147483647, to
  // test the upper limit.
  use_drives("C=" + c + ";A=" + root + "/a:1457664:1000000;B=" + root + "/b:5000000000:4000000000");
  struct statvfs v;
  ASSERT_EQ(::statvfs(c.c_str(), &v), 0);
  // The DOS figures are signed 32-bit, so larger values are expected to stop at 2147483647 instead
  // of wrapping to a negative number.
  auto cap = [](unsigned long long x) { return x > 2147483647ull ? 2147483647 : static_cast<int32_t>(x); };
  // The host value may move a little between the two reads.
  EXPECT_NEAR(dos::disk_free(3), cap(static_cast<unsigned long long>(v.f_bavail) * v.f_frsize), 1 << 20);
  EXPECT_EQ(dos::disk_size(3), cap(static_cast<unsigned long long>(v.f_blocks) * v.f_frsize));
  // 0 means the current drive, which is C, number 3 here.
  EXPECT_EQ(dos::disk_size(0), dos::disk_size(3));
  EXPECT_EQ(dos::disk_free(1), 1000000);
  EXPECT_EQ(dos::disk_size(1), 1457664);
  EXPECT_EQ(dos::disk_free(2), 2147483647);
  EXPECT_EQ(dos::disk_size(2), 2147483647);
  // D is absent from this setting, and a drive that is not mounted answers -1.
  EXPECT_EQ(dos::disk_free(4), -1);
  EXPECT_EQ(dos::disk_size(26), -1);
  // select_drive counts A as 0 while the disk calls count it as 1. Once A is selected,
  // disk_free(0) gives A's figure.
  ASSERT_EQ(dos::select_drive(0), 0);
  EXPECT_EQ(dos::disk_free(0), 1000000);
  EXPECT_EQ(dos::current_dir(), "A:\\");
}

TEST_F(Paths, AnEmulatedDiskHoldsNoMoreThanItsFreeBytes) {
  // 1000 bytes free on a disk of 1500; old.txt (300 bytes), keep.txt (200)
  // and big.dat (400) were there before the process began.
  mkdirs("a");
  touch("a/old.txt", std::string(300, 'o'));
  touch("a/keep.txt", std::string(200, 'k'));
  touch("a/big.dat", std::string(400, 'b'));  // more than the disk's numbers leave room for
  use_drives("A=" + root + "/a:1500:1000;C=" + c);
  dos::Handle h = -1, t = -1;
  // Puts count and error into one int: a count is 0 or more, an error comes back negative. The odd
  // start value would show up if the call left the count unset.
  auto write = [](dos::Handle f, size_t n) {
    std::string bytes(n, 'w');
    uint32_t got = 99999;
    int e = dos::write(f, bytes.data(), static_cast<uint32_t>(n), &got);
    return e ? -e : static_cast<int>(got);
  };
  auto seek = [](dos::Handle f, int32_t to) { return dos::seek(f, to, 0, nullptr); };
  // The free bytes from truncating OLD.TXT on: 1000 + 300 = 1300; writing 100 at offset 1000 makes
  // the file 1100 long, leaving 200; T.TMP takes 150, leaving 50; replacing KEEP.TXT returns its
  // 200, giving 250. Erasing OLD.TXT (1100) and BIG.DAT (400) would give 1750, which is held at
  // the disk's size, 1500.
  struct Step {
    const char* what;
    // Kept as functions and run one by one in the loop, because the free bytes are checked after
    // each step. They capture by reference, so a handle filled in by one step is seen by the next.
    std::function<int()> act;
    int result;  // of the step: a count written, or a DOS code
    int32_t free;
  } steps[] = {
      {"a new file", [&] { return dos::create("A:\\NEW.TXT", &h); }, 0, 1000},
      {"600 bytes", [&] { return write(h, 600); }, 600, 400},
      {"600 more store what fits", [&] { return write(h, 600); }, 400, 0},
      {"a full disk stores nothing", [&] { return write(h, 1); }, 0, 0},
      {"rewriting inside costs nothing", [&] { return seek(h, 100) + write(h, 500); }, 500, 0},
      {"the close", [&] { return dos::close(h); }, 0, 0},
      {"erasing gives it back", [&] { return dos::erase("A:\\NEW.TXT"); }, 0, 1000},
      {"truncating an older file gives its bytes back", [&] { return dos::create("A:\\OLD.TXT", &h); }, 0, 1300},
      {"a write beyond the end uses the gap too", [&] { return seek(h, 1000) + write(h, 100); }, 100, 200},
      {"the second close", [&] { return dos::close(h); }, 0, 200},
      {"a temporary file", [&] { return dos::create("A:\\T.TMP", &t) + write(t, 150) + dos::close(t); }, 150, 50},
      {"replacing gives back what the target held", [&] { return dos::replace("A:\\T.TMP", "A:\\KEEP.TXT"); }, 0, 250},
      {"never more than the disk holds", [&] { return dos::erase("A:\\OLD.TXT") + dos::erase("A:\\BIG.DAT"); }, 0,
       1500},
      {"other drives count apart", [&] { return dos::create("C:\\X.TXT", &h) + write(h, 2000) + dos::close(h); }, 2000,
       1500},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.act(), s.result) << s.what;
    EXPECT_EQ(dos::disk_free(1), s.free) << s.what;
  }
  EXPECT_EQ(zevtest::read_file(root + "/a/keep.txt"), std::string(150, 'w'));
  EXPECT_EQ(dos::disk_size(1), 1500);
  // Every process sees the same free bytes, kept in the disk's ledger,
  // which no DOS program sees; other numbers start the disk anew.
  dos::reset();
  // The setting still says 1000 free. Getting 1500 after the reset shows that the ledger is used
  // as long as the numbers in the setting are unchanged.
  EXPECT_EQ(dos::disk_free(1), 1500);
  std::vector<std::string> seen;
  dos::FindData f;
  for (int e = dos::find_first("A:\\*.*", dos::kAttrHidden | dos::kAttrSystem | dos::kAttrDirectory, &f); e == 0;
       e = dos::find_next(&f))
    seen.push_back(f.name);
  // Hidden, system and directory entries were all asked for, yet the ledger does not appear. Nor
  // do "." and "..", since this is the root of the drive.
  EXPECT_EQ(seen, std::vector<std::string>{"KEEP.TXT"});
  use_drives("A=" + root + "/a:1500:900;C=" + c);
  EXPECT_EQ(dos::disk_free(1), 900);
}

// Processes one after another and at once share the emulated disk's free
// bytes: two that each write 200,000 bytes on a disk with 300,000 free
// store 300,000 together.
TEST_F(Paths, AnEmulatedDiskIsOneFigureForEveryProcess) {
  mkdirs("a");
  use_drives("A=" + root + "/a:1457664:300000;C=" + c);
  // Starts a child that writes 200 blocks of 1000 bytes and reports by exit code: 0 when all
  // 200,000 bytes were stored, 2 when fewer were, 1 when the file could not be created.
  auto writer = [](const char* name) {
    pid_t pid = ::fork();
    if (pid == 0) {
      // The child drops the drive state copied from the parent and builds its own, as a separately
      // started program would.
      dos::reset();
      dos::Handle h;
      if (dos::create(name, &h) != 0) ::_exit(1);
      const std::string block(1000, 'x');
      uint32_t n = 0, total = 0;
      for (int i = 0; i < 200; ++i) {
        dos::write(h, block.data(), 1000, &n);
        // Adds up what was really stored; on a full disk the count falls short of 1000 and the
        // total below 200,000.
        total += n;
        ::usleep(100);
      }
      dos::close(h);
      ::_exit(total == 200000 ? 0 : 2);
    }
    return pid;
  };
  // Both rounds begin without the two files and without the ledger. Unlinking on the host gives no
  // bytes back in the ledger, so it has to go too for the disk to start again with 300,000 free.
  for (bool together : {false, true}) {
    SCOPED_TRACE(together ? "at once" : "one after another");
    ::unlink((root + "/a/ONE.DAT").c_str());
    ::unlink((root + "/a/TWO.DAT").c_str());
    ::unlink((root + "/a/" + dos::disk::kLedger).c_str());
    int status[2];
    pid_t one = writer("A:\\ONE.DAT");
    // Waiting here, before the second child exists, is what makes the round sequential. In the
    // other round both children are running before the first wait.
    if (!together) ::waitpid(one, &status[0], 0);
    pid_t two = writer("A:\\TWO.DAT");
    if (together) ::waitpid(one, &status[0], 0);
    ::waitpid(two, &status[1], 0);
    const size_t stored =
        zevtest::read_file(root + "/a/ONE.DAT").size() + zevtest::read_file(root + "/a/TWO.DAT").size();
    EXPECT_EQ(stored, 300000u);
    // One after another the second finds the disk full; at once both may.
    const int full = (WEXITSTATUS(status[0]) == 2) + (WEXITSTATUS(status[1]) == 2);
    // One after another, the first stores 200,000 and the second 100,000, so exactly one falls
    // short. At once, both may, for instance with 150,000 each.
    EXPECT_TRUE(together ? full >= 1 : full == 1 && WEXITSTATUS(status[0]) == 0) << full;
    dos::reset();
    // The parent wrote nothing itself, so it can know of the full disk only through what the
    // children left.
    EXPECT_EQ(dos::disk_free(1), 0);
  }
}

TEST_F(Paths, AliasesStayWithTheirFilesInEveryProcess) {
  mkdirs("c/zeich");
  touch("c/zeich/drawing-house.zev", "house");
  ASSERT_EQ(dos::change_dir("\\ZEICH"), 0);
  std::vector<std::string> before = find_all("*.ZEV", 0);
  ASSERT_EQ(before.size(), 1u);
  // The alias is taken while the drawing is alone in its folder; everything below uses this text,
  // in the child too.
  std::string house = before[0];
  // Another process writes to the alias after a similar name has come.
  touch("c/zeich/drawing-garden.zev", "garden");
  touch("c/zeich/drawing-houses.zev", "houses");
  pid_t pid = ::fork();
  if (pid == 0) {
    dos::reset();
    dos::Handle h;
    uint32_t n;
    // "HOUSE" is as long as the old content, so the file reads the same afterwards whether or not
    // the open truncates it.
    bool ok = dos::change_dir("C:\\ZEICH") == 0 && dos::open(house, dos::OpenMode::Write, &h) == 0 &&
              dos::write(h, "HOUSE", 5, &n) == 0 && dos::close(h) == 0;
    std::_Exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(zevtest::read_file(c + "/zeich/drawing-house.zev"), "HOUSE");
  EXPECT_EQ(zevtest::read_file(c + "/zeich/drawing-garden.zev"), "garden");
  // Names come and go; the alias stays, here and in a fresh start.
  ::unlink((c + "/zeich/drawing-garden.zev").c_str());
  touch("c/zeich/drawing-a.zev");
  for (bool fresh : {false, true}) {
    if (fresh) dos::reset();
    std::vector<std::string> now = find_all("C:\\ZEICH\\*.ZEV", 0);
    // The house, houses and a drawings; garden has been removed.
    EXPECT_EQ(now.size(), 3u);
    EXPECT_NE(std::find(now.begin(), now.end(), house), now.end()) << fresh;
    int err;
    EXPECT_EQ(dos_read("C:\\ZEICH\\" + house, &err), "HOUSE");
  }
}

TEST_F(Paths, ListingsFollowChangesOfTheFolder) {
  // Changes made beside the DOS layer, right after a listing and after the
  // folder has been quiet for a while.
  mkdirs("c/big");
  for (int i = 0; i < 300; ++i) touch("c/big/long-name-" + std::to_string(i) + ".txt", "x");
  // Two rounds, to cover a folder changed a moment ago and one left alone for 120 ms. A listing
  // kept from before must not hide a change in either case.
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet folder" : "folder just changed");
    std::string fresh = "c/big/fresh-name-" + std::to_string(quiet) + ".txt";
    if (quiet) ::usleep(120000);
    std::vector<std::string> all = find_all("\\BIG\\*.*", 0);
    // The first round leaves its fresh file behind, so the second finds 301.
    ASSERT_EQ(all.size(), 300u + quiet);
    int err;
    EXPECT_EQ(dos_read("\\BIG\\" + dos::names::alias("long-name-7.txt", 0), &err), "x");
    // Waits again after the listing, so that the new file arrives in a folder whose listing is no
    // longer recent.
    if (quiet) ::usleep(120000);
    touch(fresh, "fresh");
    // substr(6) removes "c/big/": an alias is made from the file name alone.
    std::string alias = dos::names::alias(fresh.substr(6), 0);
    EXPECT_EQ(dos_read("\\BIG\\" + alias, &err), "fresh");
    ::rename((root + "/" + fresh).c_str(), (root + "/" + fresh + "2").c_str());
    // The file was renamed on the host with a "2" at its end, so the old alias must stop working
    // at once.
    EXPECT_EQ(dos_read("\\BIG\\" + alias, &err), "");
    EXPECT_EQ(err, dos::kFileNotFound);
    ::rename((root + "/" + fresh + "2").c_str(), (root + "/" + fresh).c_str());
  }
}

TEST_F(Paths, PathOfTheEnvironment) {
  // PATH belongs to the whole test process, so it is put back at the end. ZEVANORT_PATH is removed
  // by TearDown.
  std::string saved = ::getenv("PATH") ? ::getenv("PATH") : "";
  touch("c/afile");
  mkdirs("outside");
  // Three of the eight entries survive: Work, sub (without its trailing slash) and the long folder
  // under its alias. Dropped are the relative one, the empty one, the missing folder, the plain
  // file and the folder outside both drives.
  std::string host =
      c + "/Work:relative::/no/such:" + c + "/afile:" + root + "/outside:" + d + "/sub/:" + c + "/long folder name";
  ::setenv("PATH", host.c_str(), 1);
  EXPECT_EQ(dos::get_env("PATH"), "C:\\WORK;D:\\SUB;C:\\LON~PQBK");
  EXPECT_EQ(dos::get_env("path"), "C:\\WORK;D:\\SUB;C:\\LON~PQBK");
  ::setenv("ZEVANORT_PATH", "C:\\DOS;;c:\\zev\\", 1);
  // A value in ZEVANORT_PATH is handed out as it stands, with its empty entry, small letters and
  // trailing backslash, and replaces the translated host PATH.
  EXPECT_EQ(dos::get_env("PATH"), "C:\\DOS;;c:\\zev\\");
  ::setenv("ZEVANORT_PATH", "", 1);
  // Set but empty still counts as set: the program sees an empty PATH, not the host's.
  EXPECT_EQ(dos::get_env("PATH"), "");
  ::setenv("PATH", saved.c_str(), 1);
}
