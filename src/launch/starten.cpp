/*
 * Reads the launcher's flag from start.inf and prints the refusal; stopping the program is left to
 * the caller, since refuse_start returns after its two lines.
 */
#include "launch/starten.h"

#include "common/files.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"

namespace starten {

bool started_by_launcher() {
  rt::TextFile f;
  int e = rt::text_reset(f, files::kStartInf);
  if (e != 0) {
    rt::open_failure_report("Reset von start.inf von Starten meldet Fehler:", e);
    return false;
  }
  std::string c = rt::text_read_first_char_line(f);
  rt::text_close(f);
  // An empty string compares unequal too, and so counts as not started.
  return c == "1";
}

void refuse_start() {
  con::write_line(T("Nicht ausführbare Datei"));
  con::write_line("Bitte starten Sie das Programm mit ZEVANORT");
}

}  // namespace starten
