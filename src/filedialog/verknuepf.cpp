#include "filedialog/verknuepf.h"

#include <string>
#include <vector>

#include "common/runtime.h"
#include "platform/dos/dos.h"
#include "platform/dos/exitproc.h"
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

// The destination's folder with its closing separator ("C:\ZEICH\", "C:\"),
// or "" for a bare name.
std::string ordner(std::string_view destination) {
  size_t p = destination.find_last_of("\\/:");
  return p == std::string_view::npos ? std::string() : std::string(destination.substr(0, p + 1));
}

// The temporary file of this process's copies: "zev", the process number
// in five letters (base 26, A = 0) and ".tmp". One copy runs at a time, so
// one name serves them all.
constexpr long kLetters5 = 26L * 26 * 26 * 26 * 26;

std::string temp_name() {
  long id = dos::process_id() % kLetters5;
  std::string letters(5, 'a');
  for (int i = 4; i >= 0; --i, id /= 26) letters[static_cast<size_t>(i)] = static_cast<char>('a' + id % 26);
  return "zev" + letters + ".tmp";
}

// The process whose copy left a file of this name, or -1 when the name is
// not of that form.
long copy_process(const std::string& name) {
  if (name.size() != 12) return -1;
  long id = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 32) : name[i];
    if (i < 3 || i >= 8) {
      if (c != "ZEV?????.TMP"[i]) return -1;
    } else {
      if (c < 'A' || c > 'Z') return -1;
      id = id * 26 + (c - 'A');
    }
  }
  return id;
}

// Erases the files that killed copies left in the folder: names of the
// form above, of a process number the host can give, whose process runs no
// more. A copy still running elsewhere, and every other name, stay.
void reste_entfernen(const std::string& folder) {
  std::vector<std::string> stale;
  dos::FindData d;
  for (int e = dos::find_first(folder + "zev*.tmp", 0, &d); e == 0; e = dos::find_next(&d)) {
    const long id = copy_process(d.name);
    if (id >= 0 && id <= dos::kMaxProcessId && id != dos::process_id() % kLetters5 && !dos::process_running(id))
      stale.push_back(d.name);
  }
  for (const std::string& n : stale) (void)dos::erase(folder + n);
}

// Writes the open source into a new file tmp; answers 0 or the DOS code of
// the first failure. The file is closed either way.
int schreiben(dos::Handle src, const std::string& tmp) {
  dos::Handle dst;
  if (int e = dos::create(tmp, &dst)) return e;
  // However the program ends during the copy, the temporary file goes.
  dos::hold_temp_file(tmp);
  char buf[kPuffer];
  int e = 0;
  for (;;) {
    uint32_t got = 0, put = 0;
    if ((e = dos::read(src, buf, sizeof buf, &got)) != 0) break;
    if (got == 0) break;
    if ((e = dos::write(dst, buf, got, &put)) != 0) break;
    if (put < got) {  // the disk is full
      e = dos::kDiskFull;
      break;
    }
  }
  int closed = dos::close(dst);
  return e != 0 ? e : closed;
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

  const std::string folder = ordner(destination);
  reste_entfernen(folder);
  const std::string tmp = folder + temp_name();
  int e = schreiben(src, tmp);
  dos::close(src);
  if (e == 0) e = dos::replace(tmp, destination);
  if (e != 0) (void)dos::erase(tmp);
  dos::release_temp_file(tmp);
  if (e != 0) return ende(Ergebnis::fehler, e);
  ende(Ergebnis::kopiert, 0);
}

void verknuepf_reset() { ende(Ergebnis::kopiert, 0); }

}  // namespace verknuepf
