// zevconv's command line as a shell hands it over: the input split at NUL
// bytes into arguments. The parser answers options or one usage error;
// each drawing named then gets its folder, its output names and its DOS
// path, in a working folder with a few files, folders and links. Nothing
// may go wrong, and the output names keep the drawing's name with the
// save program's extensions.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/dos/dos.h"
#include "platform/dos/hostpaths.h"
#include "support.h"
#include "tools/zevconv/options.h"

namespace {

bool ends_with_ci(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char a = s[s.size() - tail.size() + i], b = tail[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir();
  fuzz::put_file("haus.zev", "L\r\n1\r\n2\r\n3\r\n4\r\n");
  fuzz::put_file("Langer Name.ZEV", "");
  if (::mkdir("plaene", 0755) == 0) fuzz::put_file("plaene/garten.zev", "");
  (void)!::symlink("/etc", "aussen");
  (void)!::symlink("haus.zev", "innen.zev");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  fuzz::keep_fuzzer_signals();
  std::vector<std::string> args;
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(data[i]);
    }
  }
  if (!cur.empty() || args.empty()) args.push_back(cur);

  zevconv::Options o;
  std::string e = zevconv::parse_args(args, &o);
  if (!e.empty()) return 0;
  if (o.formats == 0 || o.formats > zevconv::kAllFormats) fuzz::fail("formats outside the nine");
  if (o.jobs < 0 || o.jobs > 9999) fuzz::fail("jobs outside 0..9999");
  if (!o.help && o.files.empty()) fuzz::fail("accepted without a drawing");
  for (const std::string& f : o.files) {
    std::string dir, base;
    zevconv::split_host_path(f, &dir, &base);
    if (dir.empty()) fuzz::fail("empty folder part of " + f);
    std::string names[zevconv::kFormatCount];
    zevconv::output_names(base, names);
    for (int k = 0; k < zevconv::kFormatCount; ++k) {
      const std::string ext = zevconv::kFormats[k].extension;
      if (!ends_with_ci(names[k], ext)) fuzz::fail("output name " + names[k] + " without " + ext);
      for (int j = 0; j < k; ++j)
        if (names[j] == names[k]) fuzz::fail("two formats share the output name " + names[k]);
    }
    std::string dos_path;
    dos::HostEntry entry;
    if (dos::host_to_dos_path(f, &dos_path, &entry) == 0 && dos_path.size() < 2) fuzz::fail("no drive in " + dos_path);
  }
  return 0;
}
