#include "filedialog/verknuepf.h"

#include <string>

#include "common/runtime.h"
#include "platform/dos/dos.h"
#include "platform/dos/replace.h"
#include "ui/charclass.h"

namespace verknuepf {

Ergebnis kopier_ergebnis = Ergebnis::kopiert;
uint8_t kein_platz = 0;
int kopier_fehler = 0;
bool quelle_fehlt = false;

namespace {

void ende(Ergebnis e, int code) {
  kopier_ergebnis = e;
  kein_platz = e == Ergebnis::kein_platz ? 1 : 0;
  kopier_fehler = code;
  quelle_fehlt = false;
}

// The drive number of the destination's first character, a drive letter
// (A = 1); 0 when it is none, which no drive answers to here.
uint8_t laufwerk(std::string_view destination) {
  charclass::char_class(destination);
  if (!charclass::char_letter) return 0;
  uint8_t c = charclass::char_code;
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 64) : 0;
}

// Writes the open source into the replacement; answers 0 or the DOS code
// of the first failure.
int schreiben(dos::Handle src, dos::Handle dst) {
  char buf[kPuffer];
  for (;;) {
    uint32_t got = 0, put = 0;
    if (int e = dos::read(src, buf, sizeof buf, &got)) return e;
    if (got == 0) return 0;
    if (int e = dos::write(dst, buf, got, &put)) return e;
    if (put < got) return dos::kDiskFull;
  }
}

}  // namespace

void kopieren(std::string_view source, std::string_view destination) {
  dos::Handle src;
  if (int e = dos::open(source, dos::OpenMode::Read, &src)) {
    rt::open_failure_report("Reset von Quelldatei von Verknuepf meldet Fehler:", e);
    ende(Ergebnis::fehler, e);
    quelle_fehlt = true;
    return;
  }
  // A destination cut to a short string would be another file.
  if (destination.size() > kMaxPath) {
    dos::close(src);
    return ende(Ergebnis::fehler, kNameTooLong);
  }
  // Room: an equal length still copies; a drive DOS does not know answers
  // -1, no room.
  uint8_t drive = laufwerk(destination);
  int32_t free = drive == 0 ? -1 : dos::disk_free(drive);
  int32_t length = 0;
  if (int e = dos::file_length(src, &length)) {
    dos::close(src);
    return ende(Ergebnis::fehler, e);
  }
  if (length > free) {
    dos::close(src);
    return ende(Ergebnis::kein_platz, 0);
  }

  // However the program ends during the copy, the temporary file goes.
  dos::Replacement r;
  int e = dos::replace_begin(destination, &r);
  if (e == 0) e = schreiben(src, r.handle);
  dos::close(src);
  if (e == 0) e = dos::replace_commit(r);
  dos::replace_abandon(r);  // after a failure; nothing once committed
  if (e != 0) return ende(Ergebnis::fehler, e);
  ende(Ergebnis::kopiert, 0);
}

void verknuepf_reset() { ende(Ergebnis::kopiert, 0); }

}  // namespace verknuepf
