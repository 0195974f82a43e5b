// The hand-over files between the launcher and its children: start.inf
// (the start check of every child), sp.inf and speich.inf (the launcher
// reads the first line of each to decide whether the chain goes on) and
// verz.inf (start and program directory, read by verzles). The input holds
// the four files in that order, each ended by a line "==".
//
// The launcher runs in full, in this folder as its program directory; its
// children are not there, so each start is passed over as when a program
// is missing.
#include "filedialog/listing.h"
#include "launch/starten.h"
#include "platform/dos/dos.h"
#include "programs/zevanort/launcher.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_work_dir();
  fuzz::put_file("VERKNUPF.RZB", "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::keep_fuzzer_signals();
  std::vector<std::string> files = fuzz::split(data, size, "\n==\n", 4);
  fuzz::put_file("start.inf", files[0]);
  fuzz::put_file("sp.inf", files[1]);
  fuzz::put_file("speich.inf", files[2]);
  fuzz::put_file("verz.inf", files[3]);

  bool started = starten::started_by_launcher();
  if (started != (!files[0].empty() && files[0][0] == '1')) fuzz::fail("start check");

  std::string start_dir = "unchanged", prog_dir = "unchanged";
  int e = listing::verzles(start_dir, prog_dir);
  if (e == 0) {
    for (const std::string* s : {&start_dir, &prog_dir}) {
      if (s->size() > listing::kMaxPath) fuzz::fail("verz.inf line longer than a short string");
      if (s->find_first_of("\r\n\x1A") != std::string::npos) fuzz::fail("line end inside a verz.inf line");
    }
  } else if (e != listing::kNameTooLong || start_dir != "unchanged" || prog_dir != "unchanged") {
    fuzz::fail("verzles answered " + std::to_string(e));
  }

  const std::string here = dos::current_dir();
  if (launcher::run() != 0) fuzz::fail("launcher exit code");
  if (dos::current_dir() != here) fuzz::fail("the launcher left another current directory");
  return 0;
}
