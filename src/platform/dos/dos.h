// The DOS services the suite calls, on a host file system.
//
// Names and paths are DOS text in code page 437. Every function that can fail
// answers with a DOS error code (0 for success), as the INT 21h functions do in
// AX with the carry flag set.
//
// Drives are host folders, set by ZEVANORT_DRIVES ("C=/;D=/mnt/stick;
// A=/srv/floppy:1457664:1000000", the numbers making an emulated small disk of
// that total and free size; unset "C=/"). Paths take a drive letter or not,
// '\' or '/', "." and "..", relative to the drive's current directory. Names
// are 8.3 in capitals, compared without regard to case; a host name that is
// no 8.3 name is seen under an alias made from it alone, such as DRA~Z6YG.ZEV
// for drawing-house.zev, which stays with its file (see names.h). A path
// never leads out of its drive's folder: a symbolic link whose target lies
// outside it, or nowhere, is not seen (see mounts.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// DOS error codes used by the suite.
enum : int {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kInvalidFormat = 11,
  kInvalidAccess = 12,
  kInvalidDrive = 15,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteFault = 29,
  kReadFault = 30,
  kLockViolation = 33,
  kDiskFull = 39,    // callers report a short write with it (write answers the short count)
  kFileExists = 80,  // a name that must be new is taken
};

using Handle = int;

// The handles every DOS program starts with: standard input and output.
constexpr Handle kStdIn = 0;
constexpr Handle kStdOut = 1;

enum class OpenMode { Read = 0, Write = 1, ReadWrite = 2 };

// INT 21h 3Dh: opens an existing file. The name is found without regard to
// case, as DOS compares names; 2 when it names nothing, 3 when a folder on
// the way does not exist, 5 for a folder, a read-only file to write, or
// anything that is no plain file (a FIFO, a device: never waited on).
int open(std::string_view name, OpenMode mode, Handle* h);
// INT 21h 3Ch: creates a file anew (truncating an existing one). A new host
// file takes the name as the program spelt it. Nothing is created through a
// link that is not seen (5).
int create(std::string_view name, Handle* h);
// INT 21h 3Fh / 40h: read and write. A short count is not an error: a write
// to a full disk stores what fits and answers 0 with the count stored. An
// emulated disk is full when its free bytes are used up (see disk_free).
int read(Handle h, void* buf, uint32_t n, uint32_t* got);
int write(Handle h, const void* buf, uint32_t n, uint32_t* written);
// INT 21h 40h with no bytes to write: the file ends at the current position.
// The bytes cut off go back to an emulated disk.
int truncate(Handle h);
// INT 21h 5C00h, for the whole file: locks it against every other program,
// as SHARE locks a region; a file another program holds locked answers 33,
// at once. The lock is the host's: it ends when the handle is closed or the
// program ends, however it ends (also killed). It is the program's own:
// the programs it starts do not hold it.
int lock(Handle h);
// INT 21h 3Eh: a handle that open or create did not give answers 6 and
// nothing is closed.
int close(Handle h);
// INT 21h 42h: whence 0 start, 1 current, 2 end.
int seek(Handle h, int32_t offset, int whence, int32_t* new_pos);
// Length of an open file (seek to the end and back).
int file_length(Handle h, int32_t* length);
// INT 21h 41h.
int erase(std::string_view name);
// INT 21h 56h, with the target replaced: puts the file `from` in the place
// of `to` in one atomic step (the host's rename), so that `to` holds either
// its old bytes or all the new ones. An existing `to` is replaced (DOS's 56h
// refuses that); a folder, a read-only file or a link not seen as `to`
// answers 5, names on two drives or two host file systems 17. A file the
// user keeps is written with the replacement writer (replace.h), which
// puts its file in place with the same checks.
int replace(std::string_view from, std::string_view to);
// INT 21h 39h: creates a folder. A name DOS refuses or a folder on the way
// that does not exist answers 3; a name that is taken (by a file or a
// folder) 5, as DOS refuses both.
int make_dir(std::string_view path);
// INT 21h 4300h: the attributes of a file or folder (kAttr... below); a root
// or "." names a folder. 2 when the name names nothing.
int get_attributes(std::string_view name, uint8_t* attr);
// INT 21h 60h: the full name of a file or folder as DOS shows it, drive and
// path in capitals ("D:\ZEVANORT\TABLE.INF"), with every link and ".."
// resolved, so that two names of one file give the same answer. The file
// need not exist; its folder must.
int truename(std::string_view path, std::string* full);
// Not in DOS: DOS runs one program at a time, the host many at once. The
// number of this program's process, and whether a process of that number
// runs now, so that a program can tell the temporary files that a killed run
// of it left from those of a run still going. Process numbers never exceed
// kMaxProcessId (the host's largest).
long process_id();
bool process_running(long id);
constexpr long kMaxProcessId = 1L << 22;
// INT 21h 4400h / 4401h: device information. Files on a host disk have no
// cooked mode, so setting it succeeds and changes nothing.
int get_device_info(Handle h, uint16_t* info);
int set_device_info(Handle h, uint16_t info);

// INT 21h 19h / 0Eh: current drive, 0 = A.
uint8_t current_drive();
int select_drive(uint8_t drive);
// INT 21h 47h: current directory of a drive (0 = current, 1 = A) without the
// drive and the leading backslash ("WORK\SUB", or "" for the root).
int get_current_dir(uint8_t drive, std::string* path);
// Drive, colon, backslash and path of the current directory, as programs
// build it from 19h and 47h: "C:\WORK", "C:\".
std::string current_dir();
// INT 21h 3Bh: 3 for a path that names no folder, 5 for one the host will
// not enter; nothing changes then. Afterwards the host works in the folder
// that the current drive and directory name.
int change_dir(std::string_view path);

// INT 21h 36h: free space and total size of a drive in bytes (0 = current,
// 1 = A), capped at 2147483647; -1 for a drive that does not exist. An
// emulated disk's free bytes are one figure for every process that uses it
// (its ledger, see disk.h): the configured free bytes, less what the
// programs wrote there since (a file's growth), plus what they freed (files
// erased, truncated or replaced); never more than its total.
int32_t disk_free(uint8_t drive);
int32_t disk_size(uint8_t drive);

// File attributes of find first / find next.
enum : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

struct FindData {
  std::string name;  // 8.3 name in capitals
  uint8_t attr = 0;
  uint32_t size = 0;
  // Search state, used by find_next.
  int search_id = -1;
};

// INT 21h 4Eh / 4Fh. Answers kNoMoreFiles (18) when nothing (more) matches.
int find_first(std::string_view pattern, uint8_t attr, FindData* data);
int find_next(FindData* data);

// The DOS environment: PATH as the DOS programs see it (ZEVANORT_PATH, else
// the host PATH in DOS form, joined with ';'); other names from the host.
std::string get_env(std::string_view name);

// INT 21h 4B00h: runs a program and waits for it. Answers 0 when the program
// ran (whatever its exit code) or a DOS error code when it could not start.
// The name is resolved in the current directory only (never along PATH),
// with DOS's eight-character name part; NAME.EXE also runs a host file NAME.
int exec(std::string_view program, std::string_view command_line);
// INT 21h 4Dh: exit code of the last program run by exec.
int last_exit_code();

// Forgets all state (open handles, current directories); for tests.
void reset();

}  // namespace dos
