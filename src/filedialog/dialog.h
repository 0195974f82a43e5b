// The file dialog: the one window in which the user names a file, to save
// ("Datei speichern") or to open ("Datei öffnen"). A name field, the
// directory shown, a file list and a list of directories and drives, and the
// buttons "OK" and "Abbrechen". The lists are written as list files into the
// program directory (the current directory when the dialog opens) and shown
// by the list unit; the messages are boxes of datei.box beside the lists.
//
// The dialog moves the current directory while the user browses and puts the
// program directory back before it returns; a program directory that cannot
// be made current again ends the program with the run-time error report, so
// that nothing is written elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dialog {

// Modes: 0 save, any other value open.
constexpr uint8_t kSpeichern = 0;
constexpr uint8_t kOeffnen = 1;

constexpr size_t kMaxPath = 255;

// Runs the dialog. initial_name is the first content of the name field (it
// may hold a directory and a pattern), default_extension the extension with
// its dot that a typed name without one gets. On return: ok 1 with the
// chosen name (without directory) and its directory (drive included, no
// closing "\", a root as "C:"), such that directory, one "\" and name make a
// path of at most 255 characters; ok 0 and an empty name when cancelled.
void dateidialog(std::string_view initial_name, std::string_view default_extension, uint8_t mode, std::string& name,
                 std::string& directory, uint8_t& ok);

// Checks a new file name as DOS takes it (charclass::name_gueltig): only
// characters char_class finds valid, at most one ".", 1 to 8 characters
// before it and at most 3 after.
bool name_gueltig(std::string_view name);

// A directory and a name joined by exactly one "\" (none added when the
// directory already ends with one, as "C:\" does; none for an empty
// directory).
std::string pfad(std::string_view directory, std::string_view name);

// The directory text of the dialog: in full when it fits the 37 characters
// of its panel, else its first 12 characters, " ... " and its last 13.
std::string verzeichnis_text(std::string_view directory);

// Makes a path current as a DOS program's ChDir does: a drive letter and
// colon select that drive, the rest (when there is any) becomes its current
// directory. A failure leaves the current drive as it was. Answers the DOS
// error code.
int wechseln(std::string_view path);

// Back to the state at program start; for tests.
void dialog_reset();

}  // namespace dialog
