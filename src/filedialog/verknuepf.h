// The file copy of the save program: one file byte for byte to the file the
// user chose, after a test that the destination drive has room for it.
//
// The copy never passes a failure as a save and never destroys the file the
// user had: the bytes go to a temporary file in the destination's folder,
// which takes the destination's place in one step only when every byte was
// written (dos::replace_begin, the replacement writer, which also erases the
// file however the program ends before, and clears the folder of what
// killed copies left). On any failure the temporary file is removed and an
// existing destination keeps its bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace verknuepf {

// How the last copy ended: copied, not begun for want of room (or on a drive
// that does not exist), or failed (the source could not be opened, the
// destination could not be made, a read or write error, a short write, the
// replacement refused). Set on every path.
enum class Ergebnis : uint8_t { kopiert = 0, kein_platz = 1, fehler = 2 };
extern Ergebnis kopier_ergebnis;
// The no-room flag: 1 exactly when kopier_ergebnis is kein_platz.
extern uint8_t kein_platz;
// The DOS error code of a failure (kDiskFull for a short write, 206 for a
// destination longer than a short string); 0 otherwise.
extern int kopier_fehler;
// The failure was that the source could not be opened (nothing was begun).
extern bool quelle_fehlt;

constexpr size_t kPuffer = 2048;
constexpr size_t kMaxPath = 255;
constexpr int kNameTooLong = 206;

// Copies source (as a rule a bare name in the current directory) to
// destination (a full path that begins with a drive letter). A source that
// cannot be opened gives the open-failure report and its wait for Enter.
void kopieren(std::string_view source, std::string_view destination);

// Back to the state at program start; for tests.
void verknuepf_reset();

}  // namespace verknuepf
