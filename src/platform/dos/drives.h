// Drives mounted on host folders and DOS paths on them. Internal to the DOS
// layer: the DOS calls of dos.h are built on these.
//
// ZEVANORT_DRIVES lists the drives, "C=/;D=/mnt/stick;A=/srv/floppy:1457664:1000000"
// (letter, host folder, and for an emulated small disk its total and free
// bytes); unset, it is "C=/". A host path belongs to the drive whose folder
// is its longest prefix. The host working directory is the current
// directory of the current drive; the other drives keep theirs here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/host.h"

namespace dos::drives {

struct Drive {
  bool present = false;
  std::string folder;  // host folder, resolved ("/" or without a closing '/')
  bool emulated = false;
  uint64_t total = 0, free = 0;  // of an emulated disk
  std::vector<std::string> cur;  // current directory: host names below folder
};

// The drive table (A = 0), read from the setting on first use.
Drive& drive(int n);
bool present(int n);
// The current drive, as the host working directory shows it.
int current();
// Makes drive n current: the host working directory moves to its current
// directory. False for a drive that does not exist.
bool select(int n);

// The host names below a drive's folder of its current directory.
std::vector<std::string> current_dir(int n);
void set_current_dir(int n, const std::vector<std::string>& comps);

// Host path of a folder given by host names below a drive's folder.
std::string host_path(int n, const std::vector<std::string>& comps);

// A folder listed with the DOS name of every entry.
struct Listing {
  std::vector<host::Entry> entries;
  std::vector<std::string> dos;  // DOS name of entries[i]
};
bool list(const std::string& host_dir, Listing* out);
// The entry of a folder that a DOS name (already shortened) names: its DOS
// name without regard to case, else a host name spelt exactly. -1 if none.
int find(const Listing& l, std::string_view dos_name, std::string_view given);

// A DOS path resolved on the drives.
struct Path {
  int drive = 0;
  std::vector<std::string> dir;  // host names of the folder that holds the last part
  bool has_last = false;         // false when the path names a folder ("C:\", "..")
  bool last_valid = false;       // the last part is a name DOS accepts
  std::string last;              // the last part shortened to 8.3, as spelt
  bool found = false;            // the last part names an existing entry
  host::Entry entry;             // that entry
  std::string host_dir() const { return host_path(drive, dir); }
  std::string host_file() const;  // host path of the entry (or of a new one)
};
// Resolves drive, separators ('\' and '/'), ".", "..", doubled separators and
// the current directory of the drive. Every folder on the way must exist
// (else 3, or 15 for a drive that does not exist). wildcards lets the last
// part be a pattern.
int resolve(std::string_view dos_path, Path* out, bool wildcards = false);

// DOS form of a host folder ("C:\WORK\SUB", "C:\" for a root); false when it
// lies outside every drive.
bool to_dos(const std::string& host_abs, std::string* dos_path);
// The path of a folder below a drive as DOS shows it, without drive and
// leading backslash ("WORK\SUB").
std::string dos_dir(int n, const std::vector<std::string>& comps);

// Forgets the table and the current directories; read anew on next use.
void reset();

}  // namespace dos::drives
