// Drives mounted on host folders and DOS paths on them. Internal to the DOS
// layer: the DOS calls of dos.h are built on these.
//
// ZEVANORT_DRIVES lists the drives, "C=/;D=/mnt/stick;A=/srv/floppy:1457664:1000000"
// (letter, host folder, and for an emulated small disk its total and free
// bytes); unset, it is "C=/". A host folder is named after the drive whose
// folder is its longest prefix.
//
// The current drive and the current directory of every drive are kept here,
// and the host working directory always follows the current directory of
// the current drive: both are the same place after every change. A current
// directory is the chain of entries the DOS path went through, so a folder
// reached through a symbolic link keeps the name it was reached by. When
// somebody else moves the host working directory, the DOS layer takes the
// new one over (named by the longest-prefix rule).
//
// A DOS path never leads out of its drive's folder: a symbolic link whose
// target lies outside it (also in another drive's folder) or nowhere is not
// seen at all; it is missing for every call, and nothing is created in its
// place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/host.h"

namespace dos::mounts {

struct Drive {
  bool present = false;
  std::string folder;  // host folder, resolved ("/" or without a closing '/')
  bool emulated = false;
  // Of an emulated disk: its size, and the bytes free now: the configured
  // free bytes when the process first uses the drive, less what the process
  // wrote there since, plus what it erased.
  uint64_t total = 0, free = 0;
  std::vector<std::string> cur;  // current directory: host names below folder
};

// The drive table (A = 0), read from the setting on first use.
Drive& drive(int n);
bool present(int n);
// The current drive.
int current();
// Makes drive n current: the host working directory moves to its current
// directory (to its root when that cannot be entered any more). False for a
// drive that does not exist or cannot be entered at all.
bool select(int n);

// The host names below a drive's folder of its current directory.
std::vector<std::string> current_dir(int n);
// Sets it; for the current drive the host working directory moves there
// first. A DOS error code when the host refuses (nothing changes then).
int set_current_dir(int n, const std::vector<std::string>& comps);

// Host path of a folder given by host names below a drive's folder.
std::string host_path(int n, const std::vector<std::string>& comps);

// The visible entries of a folder of drive n, each with its DOS name.
struct Listing {
  std::vector<host::Entry> entries;
  std::vector<std::string> dos;  // DOS name of entries[i]
};
bool list(int n, const std::vector<std::string>& dir, Listing* out);
// The entry of a folder that a DOS name (already shortened) names: its DOS
// name without regard to case, else a host name spelt exactly as given.
// *unseen (if given) is set when that name belongs to an entry not seen.
bool lookup(int n, const std::vector<std::string>& dir, std::string_view dos_name, std::string_view given,
            host::Entry* out, bool* unseen = nullptr);

// The entry of a listing that a host name names, as the host tools name
// files: for a host name that is a valid 8.3 name (in CP437) the entry of
// that DOS name without regard to case, else the entry of that host name
// spelt exactly. -1 if none.
int find_host_name(const Listing& l, std::string_view host_name);

// The names of a folder are kept per folder and listed anew when the folder
// changes. The DOS calls that change a folder say so at once.
void changed(const std::string& host_dir);
void forget_listings();  // after a child program ran

// A DOS path resolved on the drives.
struct Path {
  int drive = 0;
  std::vector<std::string> dir;  // host names of the folder that holds the last part
  bool has_last = false;         // false when the path names a folder ("C:\", "..")
  bool last_valid = false;       // the last part is a name DOS accepts
  std::string last;              // the last part shortened to 8.3, as spelt
  bool found = false;            // the last part names an existing entry
  bool blocked = false;          // not found: an entry not seen holds the name
  host::Entry entry;             // the entry found
  std::string host_dir() const { return host_path(drive, dir); }
  std::string host_file() const;  // host path of the entry (or of a new one)
};
// Resolves drive, separators ('\' and '/'), ".", "..", doubled separators and
// the current directory of the drive. Every folder on the way must exist
// (else 3, or 15 for a drive that does not exist). wildcards lets the last
// part be a pattern.
int resolve(std::string_view dos_path, Path* out, bool wildcards = false);

// The folder that a DOS path names ("C:\WORK", "C:\", ".."): its drive and
// the host names below the drive's folder, as a Path's drive and dir hold
// them. 3 when it names no folder (a drive that does not exist included).
int resolve_folder(std::string_view dos_path, int* drive, std::vector<std::string>* dir);

// DOS form of a host folder ("C:\WORK\SUB", "C:\" for a root); false when it
// lies outside every drive.
bool to_dos(const std::string& host_abs, std::string* dos_path);
// The path of a folder below a drive as DOS shows it, without drive and
// leading backslash ("WORK\SUB").
std::string dos_dir(int n, const std::vector<std::string>& comps);

// Forgets the table, the current directories and the listings; read anew
// on next use.
void reset();

}  // namespace dos::mounts
