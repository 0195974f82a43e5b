// The directory listing on a real temporary tree: the list files byte for
// byte, the sort order, what is listed and what is left out, the pattern of
// the name field, failures to write a list file, and verz.inf.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/dos_fixture.h"
#include "filedialog/listing.h"
#include "ui/listbox.h"

namespace {

using listing::Kind;

// Puts known files, folders and drives on emulated drives, runs the listing module and checks what
// it leaves behind in three places: the vectors file_entries and dir_entries, the list files in
// the program directory, and the page counts in listbox::list_pages. The vectors, the counts and
// program_dir are shared by all tests, so the fixture resets them before each one. dateiliste and
// verzliste fill a vector, write it out and set its page count, while listeschreiben,
// sort_entries, file_pattern and list_file_name are also tested alone. In a list file the byte DCh
// stands on a line of its own before each page number.
const std::string M = "\xDC";

using zevtest::crlf;

// The zero padding keeps the names in byte order, so the expected pages follow directly from the
// numbers: F0031.HGL is the first entry of page 2.
std::vector<std::string> numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "F%04d.HGL", i);
    v.push_back(b);
  }
  return v;
}

class Listing : public DosTree {
 protected:
  // The base class must build the tree first, and ZEICH must exist before change_dir enters it.
  // program_dir is set after the reset, so the reset cannot undo it.
  void SetUp() override {
    DosTree::SetUp();
    mkdirs("c/prog");
    mkdirs("c/zeich");
    listing::listing_reset();
    listbox::listbox_reset();
    listing::program_dir = "C:\\PROG";
    ASSERT_EQ(dos::change_dir("C:\\ZEICH"), 0);
  }
  // Reads through the host path and not through the emulated drive, so the check does not depend
  // on the code under test.
  std::string prog_file(const std::string& name) { return zevtest::read_file(c + "/prog/" + name); }
};

TEST_F(Listing, ListFilesByteForByte) {
  struct Case {
    const char* what;
    Kind kind;
    int entries;
    std::vector<std::string> lines;
    int pages;
  };
  std::vector<std::string> l30{M, "1"}, l31{M, "1"};
  for (const std::string& e : numbered(30)) l30.push_back(e), l31.push_back(e);
  // A page holds 30 entries, and the file ends with a marker and the number after the last page.
  // Thirty names therefore end with "2" and start no empty second page; the thirty-first goes
  // under "2", and "3" closes the file.
  l30.insert(l30.end(), {M, "2"});
  l31.insert(l31.end(), {M, "2", "F0031.HGL", M, "3"});
  const Case cases[] = {
      {"no file: [leer]", Kind::Files, 0, {M, "1", "[leer]", M, "2"}, 1},
      {"no directory: an empty page", Kind::Directories, 0, {M, "1", M, "2"}, 1},
      {"three files", Kind::Files, 3, {M, "1", "F0001.HGL", "F0002.HGL", "F0003.HGL", M, "2"}, 1},
      {"thirty fill one page", Kind::Files, 30, l30, 1},
      {"thirty-one make two pages", Kind::Directories, 31, l31, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    (k.kind == Kind::Files ? listing::file_entries : listing::dir_entries) = numbered(k.entries);
    EXPECT_EQ(listing::listeschreiben(k.kind), 0);
    EXPECT_EQ(prog_file(k.kind == Kind::Files ? "dat.lst" : "verz.lst"), crlf(k.lines));
    // The value of Kind is also the index into list_pages: 1 for files, 2 for directories.
    EXPECT_EQ(listbox::list_pages[static_cast<int>(k.kind)], k.pages);
  }
  // The example of three names, written by the listing of a directory.
  touch("c/zeich/HAUS.HGL");
  touch("c/zeich/B.HGL");
  touch("c/zeich/A.HGL");
  touch("c/zeich/A.ZEV");
  // dateiliste takes the name field by reference and writes the upper-cased pattern back, so it
  // needs a variable here. A.ZEV does not match and must stay out of the list.
  std::string name = "*.hgl";
  EXPECT_EQ(listing::dateiliste(name, "C:\\ZEICH"), 0);
  EXPECT_EQ(name, "*.HGL");
  EXPECT_EQ(prog_file("dat.lst"), M + "\r\n1\r\nA.HGL\r\nB.HGL\r\nHAUS.HGL\r\n" + M + "\r\n2\r\n");
}

TEST_F(Listing, SortOrder) {
  // Bytes compare as unsigned values. "." (2Eh) comes before the digits, "[" (5Bh) falls between
  // "Z" (5Ah) and "_" (5Fh), and umlauts such as 8Eh follow them all. HAUS.HGL precedes HAUSE
  // because "." is less than "E". Literals like "\x9A" "BER" are split because B and E would
  // otherwise be read as further hex digits.
  struct Case {
    const char* what;
    std::vector<std::string> in, out;
  };
  const Case cases[] = {
      {"byte order, a prefix first", {"HAUSE", "HAUS", "HAUS.HGL", "HA"}, {"HA", "HAUS", "HAUS.HGL", "HAUSE"}},
      {"numerals before letters, umlauts after Z",
       {"\x8E"
        "RGER",
        "ZAUN", "1990", "\x99L", "ABC",
        "\x9A"
        "BER",
        "2"},  // ÄRGER ÖL ÜBER
       {"1990", "2", "ABC", "ZAUN",
        "\x8E"
        "RGER",
        "\x99L",
        "\x9A"
        "BER"}},
      {"drives after .., numerals and A to Z, before _ and umlauts",
       {"[A:]", "[C:]", "_ALT", "PLAENE", "..",
        "\x8E"
        "LT",
        "2024", "[D:]"},
       {"..", "2024", "PLAENE", "[A:]", "[C:]", "[D:]", "_ALT",
        "\x8E"
        "LT"}},
      {"equal entries keep their order", {"B", "A", "B", "A"}, {"A", "A", "B", "B"}},
      // A name beginning with 0xFF was never taken by a pass that started
      // from twelve 0xFE bytes.
      {"a name beginning with FFh sorts last",
       {"\xFF"
        "A",
        "Z", "\xFE\xFE", "\xFF"},
       {"Z", "\xFE\xFE", "\xFF",
        "\xFF"
        "A"}},
      {"nothing", {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::string> v = k.in;
    listing::sort_entries(v);
    EXPECT_EQ(v, k.out);
  }
}

TEST_F(Listing, DirectoriesAndDrives) {
  // D is named before C, yet the list must show [C:] first. The current directory is set again
  // after the drives change, because verzliste takes no argument and lists the current directory.
  use_drives("D=" + d + ";C=" + c);
  ASSERT_EQ(dos::change_dir("C:\\ZEICH"), 0);
  mkdirs("c/zeich/plaene");
  mkdirs("c/zeich/2024");
  mkdirs("c/zeich/.git");  // hidden
  touch("c/zeich/HAUS.HGL");
  EXPECT_EQ(listing::verzliste(), 0);
  EXPECT_EQ(listing::dir_entries, (std::vector<std::string>{"..", "2024", "PLAENE", "[C:]", "[D:]"}));
  EXPECT_EQ(prog_file("verz.lst"), crlf({M, "1", "..", "2024", "PLAENE", "[C:]", "[D:]", M, "2"}));
  EXPECT_EQ(listbox::list_pages[2], 1);
  // A root has no "..".
  ASSERT_EQ(dos::change_dir("C:\\"), 0);
  EXPECT_EQ(listing::verzliste(), 0);
  EXPECT_EQ(listing::dir_entries, (std::vector<std::string>{"PROG", "ZEICH", "[C:]", "[D:]"}));
}

TEST_F(Listing, PlainFilesOnly) {
  touch("c/zeich/HAUS.HGL");
  touch("c/zeich/LESEN.HGL", "", 0444);                                    // read-only: listed
  touch("c/zeich/.GEHEIM.HGL");                                            // hidden
  ASSERT_EQ(::symlink("/nowhere", (c + "/zeich/KAPUTT.HGL").c_str()), 0);  // system
  ASSERT_EQ(::mkfifo((c + "/zeich/ROHR.HGL").c_str(), 0644), 0);           // system
  // This folder matches *.HGL but must appear only among the directories, so the pattern alone
  // does not decide what counts as a file.
  mkdirs("c/zeich/ORDNER.HGL");
  std::string name = "*.HGL";
  EXPECT_EQ(listing::dateiliste(name, "C:\\ZEICH"), 0);
  EXPECT_EQ(listing::file_entries, (std::vector<std::string>{"HAUS.HGL", "LESEN.HGL"}));
  // Neither is a hidden or system entry a directory.
  EXPECT_EQ(listing::verzliste(), 0);
  EXPECT_EQ(listing::dir_entries, (std::vector<std::string>{"..", "ORDNER.HGL", "[C:]", "[D:]"}));
  // A name that matches nothing lists [leer].
  name = "haus.zev";
  EXPECT_EQ(listing::dateiliste(name, "C:\\ZEICH"), 0);
  // The placeholder [leer] exists only in the list file; the vector stays empty, so code that
  // counts entries does not see it as a name.
  EXPECT_TRUE(listing::file_entries.empty());
  EXPECT_EQ(prog_file("dat.lst"), crlf({M, "1", "[leer]", M, "2"}));
}

TEST_F(Listing, PatternFromTheNameField) {
  struct Case {
    const char* name;
    const char* directory;
    const char* pattern;
  };
  // Only the part after the last backslash counts, in upper case. If it equals the last part of
  // the directory, the user has named the folder itself and the pattern becomes *.*. That is why
  // c:\plaene\zeich also gives *.* in C:\ZEICH, although the paths differ.
  const Case cases[] = {
      {"c:\\zeich\\*.hgl", "C:\\ZEICH", "*.HGL"},
      {"haus.hgl", "C:\\ZEICH", "HAUS.HGL"},
      {"ZEICH", "C:\\ZEICH", "*.*"},
      {"c:\\plaene\\zeich", "C:\\ZEICH", "*.*"},
      {"zeich", "C:\\ZEICH", "*.*"},                                  // upper-cased first, then compared
      {"Zeich", "C:\\zeich", "ZEICH"},                                // the directory keeps its case
      {"\x84rger\x94\x81.zev", "C:\\ZEICH", "\x8ERGER\x99\x9A.ZEV"},  // äö ü become ÄÖÜ
      {"caf\x82.zev", "C:\\ZEICH", "CAF\x82.ZEV"},                    // é stays
      {"", "C:\\ZEICH", ""},
      {"C:", "C:", "*.*"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(listing::file_pattern(k.name, k.directory), k.pattern) << k.name << " in " << k.directory;
  }
  // The pattern goes back into the name field and selects the files.
  touch("c/zeich/HAUS.HGL");
  touch("c/zeich/HAUS.ZEV");
  std::string name = "C:\\ZEICH\\haus.hgl";
  EXPECT_EQ(listing::dateiliste(name, "C:\\ZEICH"), 0);
  EXPECT_EQ(name, "HAUS.HGL");
  EXPECT_EQ(listing::file_entries, (std::vector<std::string>{"HAUS.HGL"}));
  // The second call must replace the earlier selection and not add to it: HAUS.HGL appears once in
  // the result.
  name = "zeich";
  EXPECT_EQ(listing::dateiliste(name, "C:\\ZEICH"), 0);
  EXPECT_EQ(name, "*.*");
  EXPECT_EQ(listing::file_entries, (std::vector<std::string>{"HAUS.HGL", "HAUS.ZEV"}));
}

TEST_F(Listing, LimitsOfTwoThousandFilesAndTwoHundredDirectories) {
  // Five more than each limit are created. Surplus entries are dropped silently, since both calls
  // still return 0.
  for (int i = 0; i < 2005; ++i) touch("c/zeich/F" + std::to_string(10000 + i) + ".HGL");
  for (int i = 0; i < 205; ++i) mkdirs("c/zeich/D" + std::to_string(100 + i));
  std::string name = "*.*";
  EXPECT_EQ(listing::dateiliste(name, "C:\\ZEICH"), 0);
  EXPECT_EQ(listing::file_entries.size(), 2000u);
  // 2000 entries at 30 a page need 66 full pages and one of 20, so 67; 200 directories need 7 in
  // the same way.
  EXPECT_EQ(listbox::list_pages[1], 67);
  EXPECT_EQ(listing::verzliste(), 0);
  EXPECT_EQ(listing::dir_entries.size(), 200u);  // "..", [C:], [D:] and 197 folders
  EXPECT_EQ(listbox::list_pages[2], 7);
}

TEST_F(Listing, AListFileThatCannotBeWrittenIsReportedAndLeftOut) {
  // A disk that is full: an emulated disk without a free byte.
  mkdirs("e");
  // The two numbers after the path describe the emulated disk, and the final 0 leaves it no free
  // bytes.
  use_drives("C=" + c + ";D=" + d + ";E=" + root + "/e:1000000:0");
  ASSERT_EQ(dos::change_dir("C:\\ZEICH"), 0);
  touch("c/zeich/HAUS.HGL");
  touch("c/zeich/GARTEN.HGL");
  touch("c/zeich/ZAUN.HGL");
  struct Case {
    const char* what;
    std::string program_dir;
    int result;
  };
  // In the last case the directory has 253 characters, and "\dat.lst" adds 8. The sum of 261
  // exceeds the 255 a short string can hold.
  const Case cases[] = {
      {"a disk that fills up", "E:\\", dos::kDiskFull},
      {"a program directory that is gone", "C:\\WEG", dos::kPathNotFound},
      {"a path longer than a short string", "C:\\" + std::string(250, 'X'), listing::kNameTooLong},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A stale count other than 0 is planted so that the 0 expected below proves the failed call
    // cleared it.
    listbox::list_pages[1] = 9;
    listing::program_dir = k.program_dir;
    std::string name = "*.HGL";
    EXPECT_EQ(listing::dateiliste(name, "C:\\ZEICH"), k.result);
    EXPECT_EQ(listbox::list_pages[1], 0);  // the list unit shows no entries
    // The names are still in memory after the failure; only the page count says that there is
    // nothing to show.
    EXPECT_EQ(listing::file_entries.size(), 3u);
  }
  EXPECT_FALSE(zevtest::file_exists(root + "/e/dat.lst"));  // no half-written list
}

TEST_F(Listing, ListFileNames) {
  struct Case {
    std::string dir;
    Kind kind;
    std::string file;
  };
  // A backslash is added only where the directory has text and does not already end in one. The
  // limit is 255 characters: 3 + 244 + 8 just fits, and one more X makes 256, which gives an empty
  // name instead of a shortened one.
  const Case cases[] = {
      {"C:\\PROG", Kind::Files, "C:\\PROG\\dat.lst"},
      {"C:\\", Kind::Directories, "C:\\verz.lst"},
      {"", Kind::Files, "dat.lst"},
      {"C:\\" + std::string(244, 'X'), Kind::Files, "C:\\" + std::string(244, 'X') + "\\dat.lst"},  // 255
      {"C:\\" + std::string(245, 'X'), Kind::Files, ""},
  };
  for (const Case& k : cases) {
    listing::program_dir = k.dir;
    EXPECT_EQ(listing::list_file_name(k.kind), k.file) << k.dir;
  }
}

TEST_F(Listing, Verzles) {
  std::string start = "vorher", prog = "auch";
  // verz.inf is read from the current directory, C:\ZEICH. Its first line goes to the first
  // argument and its second line to the second.
  touch("c/zeich/verz.inf", "D:\\PLAENE\r\nC:\\ZEVANORT\r\n");
  EXPECT_EQ(listing::verzles(start, prog), 0);
  EXPECT_EQ(start, "D:\\PLAENE");
  EXPECT_EQ(prog, "C:\\ZEVANORT");

  // A line longer than a short string is reported, never cut.
  touch("c/zeich/verz.inf", "C:\\" + std::string(253, 'L') + "\r\nC:\\ZEVANORT\r\n");
  // The first line has 3 + 253 = 256 characters, one too many. The start directory must keep the
  // value from the successful call before.
  EXPECT_EQ(listing::verzles(start, prog), listing::kNameTooLong);
  EXPECT_EQ(start, "D:\\PLAENE");

  // A missing file: the report, the wait for Enter, both strings as before.
  ::unlink((c + "/zeich/verz.inf").c_str());
  zevtest::write_file(root + "/enter", "\n");
  // Standard input must be redirected before the call, which waits for Enter, and must stay so
  // until the offset is checked at the end.
  zevtest::StdinFrom in(root + "/enter");
  testing::internal::CaptureStdout();
  EXPECT_EQ(listing::verzles(start, prog), dos::kFileNotFound);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Reset von Verz.inf von Datei (verzles) meldet Fehler:\nIOResult = 2\n");
  EXPECT_EQ(start, "D:\\PLAENE");
  EXPECT_EQ(prog, "C:\\ZEVANORT");
  // Descriptor 0 is a regular file here, so its offset counts the bytes consumed: exactly one,
  // with nothing read ahead.
  EXPECT_EQ(::lseek(0, 0, SEEK_CUR), 1);  // the Enter was read
}

}  // namespace
