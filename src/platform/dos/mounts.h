// Drives mounted on host folders and DOS paths on them. Internal to the DOS
// layer: the DOS calls of dos.h are built on these.
//
// ZEVANORT_DRIVES lists the drives, "C=/;D=/mnt/stick;A=/srv/floppy:1457664:1000000"
// (letter, host folder, and for an emulated small disk its total and free
// bytes); unset, it is "C=/". A host folder is named after the drive whose
// folder is its longest prefix.
//
// Each drive's folder is held open from its first use, and every folder a
// DOS path reaches is found from a held one (host::walk), so that nothing
// outside a drive's folder is reached, also while others change the tree.
//
// The current drive and the current directory of every drive are kept here,
// and the host working directory always follows the current directory of
// the current drive: both are the same place after every change. A current
// directory is a folder held open, found by the chain of entries the DOS
// path went through, so a folder reached through a symbolic link keeps the
// name it was reached by; should the link be turned elsewhere afterwards,
// the current directory stays the folder it was. When somebody else moves
// the host working directory, the DOS layer takes the new one over (named
// by the longest-prefix rule).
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
  // Of an emulated disk: its size, its free bytes as configured, and the
  // free bytes last seen in its ledger (see disk.h).
  uint64_t total = 0, configured = 0, free = 0;
  host::Root root;  // the folder, held from the drive's first use
  // The current directory: the host names below the folder that lead to it,
  // their DOS names, and the folder held.
  host::Chain cur, cur_dos;
  host::Dir cwd;
};

// The drive table (A = 0), read from the setting on first use.
Drive& drive(int n);
bool present(int n);
// A drive's folder, held (opened at its first use).
const host::Root& root(int n);
// The current drive.
int current();
// Makes drive n current: the host working directory moves to its current
// directory (to its root when that cannot be entered any more). False for a
// drive that does not exist or cannot be entered at all.
bool select(int n);

// The current directory of a drive as DOS shows it, without drive and
// leading backslash ("WORK\SUB").
std::string current_dir_dos(int n);
// The folder a DOS path names: its drive, the host names that lead to it
// and their DOS names, and the folder held.
struct Folder {
  int drive = 0;
  host::Chain dir, dir_dos;
  host::Dir held;
};
// Makes a folder the current directory of its drive; for the current drive
// the host working directory moves there first. A DOS error code when the
// host refuses (nothing changes then).
int set_current_dir(const Folder& f);

// The visible entries of a held folder of drive n, each with its DOS name.
struct Listing {
  std::vector<host::Entry> entries;
  std::vector<std::string> dos;  // DOS name of entries[i]
};
bool list(int n, const host::Dir& dir, Listing* out);
// The entry of a held folder that a DOS name (already shortened) names: its
// DOS name without regard to case, else a host name spelt exactly as given.
// *at gets where it really is, *dos_name its DOS name; *unseen (if given) is
// set when that name belongs to an entry not seen.
bool lookup(int n, const host::Dir& dir, std::string_view dos_name, std::string_view given, host::Entry* out,
            host::Place* at, std::string* dos_name_out = nullptr, bool* unseen = nullptr);
// The entry of a held folder of that host name exactly, as the host finds
// it (a link included, whatever it leads to), and its DOS name: false when
// the host has no entry of that name.
bool host_entry(int n, const host::Dir& dir, const std::string& host_name, host::Entry* out,
                std::string* dos_name = nullptr, host::Place* at = nullptr);

// The names of a folder are kept per folder and listed anew when the folder
// changes. The DOS calls that change a folder say so at once.
void changed(const host::Dir& dir);
void forget_listings();  // after a child program ran

// A DOS path resolved on the drives.
struct Path {
  int drive = 0;
  host::Chain dir;          // host names of the folder that holds the last part
  host::Chain dir_dos;      // their DOS names
  host::Dir folder;         // that folder, held
  bool has_last = false;    // false when the path names a folder ("C:\", "..")
  bool last_valid = false;  // the last part is a name DOS accepts
  std::string last;         // the last part shortened to 8.3, as spelt
  bool found = false;       // the last part names an existing entry
  bool blocked = false;     // not found: an entry not seen holds the name
  host::Entry entry;        // the entry found
  std::string entry_dos;    // its DOS name
  // Where the entry found is (its target, for a link); for a name not found,
  // the folder and the name as spelt, where a new entry goes.
  host::Place at;
  // The entry's own name in the folder (a link itself, not its target).
  host::Place name() const { return {folder, found ? entry.name : at.name}; }
};
// Resolves drive, separators ('\' and '/'), ".", "..", doubled separators and
// the current directory of the drive. Every folder on the way must exist
// (else 3, or 15 for a drive that does not exist). wildcards lets the last
// part be a pattern.
int resolve(std::string_view dos_path, Path* out, bool wildcards = false);

// The folder that a DOS path names ("C:\WORK", "C:\", ".."). 3 when it
// names no folder (a drive that does not exist included).
int resolve_folder(std::string_view dos_path, Folder* out);

// DOS form of a host folder ("C:\WORK\SUB", "C:\" for a root); false when it
// lies outside every drive.
bool to_dos(const std::string& host_abs, std::string* dos_path);
// The host path of a held folder, as its real names below its drive's
// folder give it (for reports and names, never to reach it).
std::string host_path(int n, const host::Dir& dir);

// Forgets the table, the current directories and the listings; read anew
// on next use.
void reset();

}  // namespace dos::mounts
