// The file copy on a temporary tree: every way it ends (copied, no room,
// failed), what the destination holds afterwards, and that no temporary
// file is left behind. A short write comes from a file size limit, as a
// full disk stops a copy in the middle.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/dos_fixture.h"
#include "filedialog/verknuepf.h"

namespace {

using verknuepf::Ergebnis;

// Writes beyond limit bytes of a file fail while it lives.
struct FileSizeLimit {
  rlimit saved{};
  explicit FileSizeLimit(rlim_t limit) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit l = saved;
    l.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved); }
};

class Copy : public DosTree {
 protected:
  void SetUp() override {
    DosTree::SetUp();
    mkdirs("c/prog");
    mkdirs("c/ziel");
    mkdirs("c/ziel/ordner.hgl");
    ASSERT_EQ(dos::change_dir("C:\\PROG"), 0);
    verknuepf::verknuepf_reset();
    zevtest::write_file(root + "/enter", "\n");
  }
  // Temporary files of the copy left in a folder.
  int leftovers(const std::string& rel) { return static_cast<int>(zevtest::temp_files(root + "/" + rel).size()); }
};

std::string bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 256);
  return s;
}

TEST_F(Copy, EveryWayItEnds) {
  struct Case {
    const char* what;
    const char* source;       // bytes of prog/quelle.tmp; null: no source
    size_t source_len;        // when source is ""
    std::string destination;  // DOS path
    const char* dest_host;    // the destination's host file below the root
    const char* old;          // its bytes before; null: none
    Ergebnis result;
    bool dest_is_new;  // the destination holds the source's bytes afterwards
    size_t limit = 0;  // a file size limit during the copy
  };
  const std::string long_dest = "C:\\ZIEL\\" + std::string(240, 'A') + "\\X.HGL";
  const Case cases[] = {
      {"a new file", "", 5000, "C:\\ZIEL\\NEU.HGL", "c/ziel/NEU.HGL", nullptr, Ergebnis::kopiert, true},
      {"a longer file replaced by a shorter one", "", 100, "C:\\ZIEL\\ALT.HGL", "c/ziel/ALT.HGL",
       "old bytes, more of them than the new file has..................................................."
       "...........................",
       Ergebnis::kopiert, true},
      {"an empty source", "", 0, "C:\\ZIEL\\LEER.HGL", "c/ziel/LEER.HGL", nullptr, Ergebnis::kopiert, true},
      {"exactly as long as the free space", "", 1000, "D:\\GLEICH.HGL", "d/GLEICH.HGL", nullptr, Ergebnis::kopiert,
       true},
      {"one byte more than is free", "", 1001, "D:\\ZUVIEL.HGL", "d/ZUVIEL.HGL", nullptr, Ergebnis::kein_platz, false},
      {"no room: an existing file keeps its bytes", "", 1001, "D:\\ALT.HGL", "d/ALT.HGL", "alt", Ergebnis::kein_platz,
       false},
      {"a drive that does not exist", "", 10, "Q:\\X.HGL", "q/X.HGL", nullptr, Ergebnis::kein_platz, false},
      {"no drive letter at all", "", 10, "\\ZIEL\\X.HGL", "c/ziel/X.HGL", nullptr, Ergebnis::kein_platz, false},
      // After a no-room answer: a source that cannot be opened is a
      // failure, not a stale no-room flag.
      {"a source that cannot be opened", nullptr, 0, "C:\\ZIEL\\Q.HGL", "c/ziel/Q.HGL", nullptr, Ergebnis::fehler,
       false},
      {"a folder on the way that does not exist", "", 10, "C:\\FEHLT\\X.HGL", "c/fehlt/X.HGL", nullptr,
       Ergebnis::fehler, false},
      {"a folder in the destination's place", "", 10, "C:\\ZIEL\\ORDNER.HGL", "c/ziel/ordner.hgl/x", nullptr,
       Ergebnis::fehler, false},
      {"a read-only destination", "", 10, "C:\\ZIEL\\FEST.HGL", "c/ziel/FEST.HGL", "fest", Ergebnis::fehler, false},
      {"the disk full in the middle", "", 10000, "C:\\ZIEL\\VOLL.HGL", "c/ziel/VOLL.HGL", "alt", Ergebnis::fehler,
       false, 4096},
      {"a destination longer than a short string", "", 10, long_dest, "c/ziel/never", nullptr, Ergebnis::fehler, false},
  };
  use_drives("C=" + c + ";D=" + d + ":100000:1000");
  ASSERT_EQ(dos::change_dir("C:\\PROG"), 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string src = k.source ? bytes(k.source_len) : "";
    ::unlink((c + "/prog/quelle.tmp").c_str());
    if (k.source) touch("c/prog/quelle.tmp", src);
    const std::string dest = root + "/" + k.dest_host;
    if (k.old) touch(k.dest_host, k.old, std::string(k.what).find("read-only") != std::string::npos ? 0444 : 0644);
    // A stale flag from before must not survive.
    verknuepf::kein_platz = k.result == Ergebnis::kein_platz ? 0 : 1;

    zevtest::StdinFrom in(root + "/enter");
    testing::internal::CaptureStdout();
    {
      std::unique_ptr<FileSizeLimit> limit;
      if (k.limit) limit = std::make_unique<FileSizeLimit>(k.limit);
      verknuepf::kopieren("quelle.tmp", k.destination);
    }
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(verknuepf::kopier_ergebnis, k.result);
    EXPECT_EQ(verknuepf::kein_platz, k.result == Ergebnis::kein_platz ? 1 : 0);
    EXPECT_EQ(verknuepf::quelle_fehlt, k.source == nullptr);
    EXPECT_EQ(verknuepf::kopier_fehler != 0, k.result == Ergebnis::fehler);
    EXPECT_EQ(out, k.source ? "" : "Reset von Quelldatei von Verknuepf meldet Fehler:\nIOResult = 2\n");
    if (k.dest_is_new) EXPECT_EQ(zevtest::read_file(dest), src);
    else if (k.old) EXPECT_EQ(zevtest::read_file(dest), k.old);
    else EXPECT_FALSE(zevtest::file_exists(dest));
    EXPECT_EQ(leftovers("c/ziel"), 0);
    EXPECT_EQ(leftovers("d"), 0);
  }
  EXPECT_EQ(dos::current_dir(), "C:\\PROG");
}

}  // namespace
