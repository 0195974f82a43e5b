// The directory listing of the file dialog: the plain files of the current
// directory that match a name pattern, and the drives and subdirectories,
// each searched, sorted and written into a list file in the program
// directory (dat.lst for the files, verz.lst for the directories), where the
// list unit shows them a page at a time. A list file is a box text file
// whose boxes are pages of 30 entries, closed by a marker line and the
// number of the page after the last. Also verzles, the reader of verz.inf.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace listing {

constexpr size_t kMaxFiles = 2000;
constexpr size_t kMaxDirs = 200;
constexpr int kPageEntries = 30;

// Which list: the numbers of the list unit's lists.
enum class Kind : uint8_t { Files = 1, Directories = 2 };

// Results besides 0 and the DOS error codes: a joined path or a line longer
// than a short string (255 characters), which is never cut.
constexpr int kNameTooLong = 206;
constexpr size_t kMaxPath = 255;

// The entries last listed, in sorted order.
extern std::vector<std::string> file_entries;
extern std::vector<std::string> dir_entries;

// The program directory, where the list files go; set by the dialog when it
// opens (the directory current then). Empty: the current directory.
extern std::string program_dir;

// The list file of a kind: the program directory, one backslash and dat.lst
// or verz.lst; empty when that would be longer than kMaxPath.
std::string list_file_name(Kind kind);

// Reads verz.inf of the current directory: line 1 the start directory,
// line 2 the program directory. Answers 0, or, leaving both strings as they
// were, the DOS error code of a failed open (after the open-failure report
// and the wait for Enter) or kNameTooLong for a line longer than a short
// string.
int verzles(std::string& start_directory, std::string& program_directory);

// Lists the drives and the subdirectories of the current directory and
// writes verz.lst. Answers the result of listeschreiben.
int verzliste();
// Derives the name pattern from the name field (stored back into name),
// lists the matching plain files of the current directory and writes
// dat.lst. Several patterns divided by ";" (*.PNG;*.JPG) list the files
// that any of them matches. directory is the current directory as the dialog shows it.
// Answers the result of listeschreiben.
int dateiliste(std::string& name, std::string_view directory);
// The pattern dateiliste derives from the name field and the directory.
std::string file_pattern(std::string_view name, std::string_view directory);

// Writes the list file of a kind from its entries and records the page
// count as list_pages of the list unit. Answers 0, the DOS error code of a
// failed create or write (disk full: dos::kDiskFull), or kNameTooLong. On a
// failure no list file is left and list_pages is 0, which the list unit
// shows as an empty list.
int listeschreiben(Kind kind);

// Sorts ascending by CP437 byte value, a name before every longer name that
// begins with it, equal entries in their order (a stable selection sort).
void sort_entries(std::vector<std::string>& entries);

// Back to the state at program start: no entries; for tests.
void listing_reset();

}  // namespace listing
