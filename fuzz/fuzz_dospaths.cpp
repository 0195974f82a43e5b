// DOS paths on drives mounted on host folders: resolve, open for reading,
// find first / next and change of directory, with any path a program or a
// user may give (the input, cut to 300 bytes; its first byte picks the
// search attributes and whether the last part may hold wildcards). Drive C
// is a folder with plain and long names, umlauts, subfolders and symbolic
// links that lead inside, out of the drive and nowhere; drive D an emulated
// small disk. Whatever the path, nothing it reaches may lie outside its
// drive's folder, and every name a search answers is an 8.3 name.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/dos/mounts.h"
#include "platform/dos/names.h"
#include "support.h"

namespace {

std::string g_c, g_d;

std::string real(const std::string& p) {
  char buf[PATH_MAX];
  return ::realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

bool inside(const std::string& p, const std::string& folder) {
  return p == folder ||
         (p.size() > folder.size() && p.compare(0, folder.size(), folder) == 0 && p[folder.size()] == '/');
}

void check_inside(const std::string& host, int drive, const char* what) {
  std::string r = real(host);
  if (r.empty()) return;  // a new name
  const std::string& folder = drive == 2 ? g_c : g_d;
  if (!inside(r, folder)) fuzz::fail(std::string(what) + " " + host + " lies outside its drive");
}

// The host path of a held folder, as the kernel knows it.
std::string held(const dos::host::Dir& d) { return d.ok() ? real("/proc/self/fd/" + std::to_string(d.fd())) : ""; }

void dir(const std::string& p) { ::mkdir(p.c_str(), 0755); }
void link(const std::string& target, const std::string& p) {
  if (::symlink(target.c_str(), p.c_str()) != 0) fuzz::fail("no link " + p);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& w = fuzz::enter_work_dir();
  dir(w + "/c");
  dir(w + "/d");
  g_c = real(w + "/c");
  g_d = real(w + "/d");
  for (const char* f : {"README.TXT", "drawing-house.zev", "\xC3\x84rger.txt", "a b", "x.y.z", ".hidden", "UPPER.lower",
                        "zev.tmp", "ZEV.TMP"})
    fuzz::put_file("c/" + std::string(f), "x");
  dir(g_c + "/SUB");
  dir(g_c + "/SUB/deep");
  fuzz::put_file("c/SUB/deep/FILE.DAT", "x");
  dir(g_c + "/long directory name");
  fuzz::put_file("c/long directory name/inner.file", "x");
  link("/", g_c + "/out");
  link("/etc/passwd", g_c + "/passwd");
  link("..", g_c + "/SUB/up");
  link("../..", g_c + "/SUB/deep/upup");
  link(".", g_c + "/self");
  link("nothing", g_c + "/dangling");
  link(g_d, g_c + "/tod");
  link("SUB/deep", g_c + "/deeplink");
  fuzz::put_file("d/FILE.DAT", "x");
  dir(g_d + "/DIR");
  link("../../c", g_d + "/DIR/toc");
  std::string drives = "C=" + g_c + ";D=" + g_d + ":1457664:1000000";
  setenv("ZEVANORT_DRIVES", drives.c_str(), 1);
  if (chdir(g_c.c_str()) != 0) fuzz::fail("no drive C");
  dos::reset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::keep_fuzzer_signals();
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::string path(reinterpret_cast<const char*>(data + 1), std::min<size_t>(size - 1, 300));

  dos::mounts::Path p;
  if (dos::mounts::resolve(path, &p, flags & 1) == dos::kOk) {
    check_inside(held(p.folder), p.drive, "folder of");
    if (p.found) check_inside(held(p.at.dir) + "/" + p.at.name, p.drive, "entry");
  }

  dos::Handle h;
  if (dos::open(path, dos::OpenMode::Read, &h) == dos::kOk) {
    char buf[4];
    uint32_t got = 0;
    dos::read(h, buf, sizeof buf, &got);
    dos::close(h);
  }

  dos::FindData fd;
  int n = 0;
  for (int e = dos::find_first(path, flags & 0x3F, &fd); e == dos::kOk && n < 200; e = dos::find_next(&fd), ++n)
    if (fd.name != "." && fd.name != ".." && !dos::names::valid_83(fd.name))
      fuzz::fail("find answered \"" + fd.name + "\"");

  if (dos::change_dir(path) == dos::kOk) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) fuzz::fail("no working directory after change_dir");
    check_inside(cwd, dos::current_drive(), "working directory");
  }
  // Back to the root of C for the next input.
  dos::select_drive(2);
  if (dos::change_dir("C:\\") != dos::kOk) fuzz::fail("C:\\ cannot be entered");
  if (dos::change_dir("D:\\") != dos::kOk) fuzz::fail("D:\\ cannot be entered");
  return 0;
}
