// The host operating system as the DOS layer needs it. Every POSIX call of
// the DOS layer is made here.
//
// Files and folders of the drives are reached only relative to folders held
// open (Dir): each drive's folder is opened once (Root), and every other
// folder is found from a held one by walk, which resolves each symbolic
// link itself and never leaves the drive's folder, also while others change
// the tree (a folder swapped for a link in the middle of a call leads
// nowhere, never out). The last name of a call is taken in its held folder
// without following a link (O_NOFOLLOW), so that nothing a call creates,
// opens, renames or erases lies outside the drive. Plain host paths (UTF-8,
// '/' separated) remain for what the user names on the host: the drives'
// folders, the PATH, the paths of the host tools' command lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dos::host {

// The names of a folder's place below its drive's folder, outermost first,
// shared between copies: one name more or one less copies nothing, so that
// a folder a thousand levels deep costs no more to reach from its parent
// than one at the top.
class Chain {
 public:
  Chain() = default;
  explicit Chain(const std::vector<std::string>& names);
  Chain plus(std::string name) const;
  Chain up() const;  // without the last name (nothing stays nothing)
  bool empty() const { return last_ == nullptr; }
  size_t size() const { return last_ ? last_->size : 0; }
  std::vector<std::string> names() const;

 private:
  struct Node {
    std::string name;
    std::shared_ptr<const Node> up;
    size_t size;
  };
  std::shared_ptr<const Node> last_;
};

// A folder held open (O_PATH), with the host names that lead to it from its
// drive's folder, every link resolved (its real place below the drive).
// Copies share the descriptor, which closes with the last of them.
class Dir {
 public:
  Dir() = default;
  Dir(int fd, Chain real);  // takes the descriptor over
  bool ok() const { return fd_ != nullptr; }
  int fd() const { return fd_ ? fd_->fd : -1; }
  const Chain& real() const { return real_; }

 private:
  struct Fd {
    int fd;
    ~Fd();
  };
  std::shared_ptr<const Fd> fd_;
  Chain real_;
};

// A drive's folder: its host path (resolved, "/" or without a closing '/')
// and the folder held.
struct Root {
  std::string path;
  Dir dir;
};
// Opens a drive's folder; false when it is no folder (any more).
bool open_root(const std::string& path, Root* root);

// The folder that host names lead to from a held folder of the root, as a
// DOS program's path goes: each name in its folder, a symbolic link by its
// target (relative to the link's folder, or an absolute host path), ".." to
// the folder above. A name that is missing or no folder, a link that leads
// out of the root's folder or nowhere, a ".." above the root, or more than
// 40 links answer 3; a folder the host will not search 5; too many open
// files 4.
int walk(const Root& root, const Dir& from, const std::vector<std::string>& names, Dir* out);

// One name of a host folder ("." and ".." are never listed).
struct Name {
  std::string name;   // host name, UTF-8
  bool link = false;  // a symbolic link
};
// The names of a folder sorted by their bytes; false when it cannot be read.
bool list_names(const Dir& dir, std::vector<Name>* out);

// What one entry of a folder is. A symbolic link is followed as walk goes;
// one that leads out of the drive's folder or nowhere exists, as a link,
// but is not seen: neither file nor folder.
struct Entry {
  std::string name;  // host name, UTF-8
  bool exists = false;
  bool is_link = false;
  bool seen = false;  // exists, and a link leads to an entry inside the drive
  bool is_dir = false;
  bool is_file = false;  // a regular file
  bool read_only = false;
  uint64_t size = 0;
  uint64_t dev = 0, ino = 0;  // of what it is (a link's target)
};
// Where an entry really is: the folder and the name, for a symbolic link
// those of its target, as walk finds them ("." for a folder itself).
struct Place {
  Dir dir;
  std::string name;
};
// Fills an entry from its name in a held folder of the root; *at (if given)
// gets where it really is. False when the folder cannot be looked at.
bool stat_entry(const Root& root, const Dir& dir, Entry* e, Place* at = nullptr);
bool stat_entries(const Root& root, const Dir& dir, std::vector<Entry>* entries);

// A folder's identity and the times of its last changes, for the listing
// cache: a folder whose stamp is unchanged holds the same names.
struct Stamp {
  uint64_t dev = 0, ino = 0;
  int64_t mtime_ns = 0, ctime_ns = 0;
  bool operator==(const Stamp&) const = default;
};
bool dir_stamp(const Dir& dir, Stamp* stamp);
// The host's clock in nanoseconds, as file times count.
int64_t now_ns();

enum class Kind { None, File, Dir, Other };
Kind kind(const std::string& path);

// The working directory, however deep; empty when it is gone.
std::string getcwd();
// The identity of the working directory (dev and inode), to notice that
// somebody else moved it, and of a held folder.
bool cwd_stamp(Stamp* stamp);
// Holds the working directory as it is, with the real names that lead to it
// below its drive's folder.
Dir hold_cwd(Chain real);
// Moves the working directory into a held folder; a DOS error code (3 gone,
// 5 refused).
int chdir(const Dir& dir);
// The path with every symbolic link, "." and ".." resolved; empty when some
// part of it does not exist. A name computation on host paths, for the
// drives' folders and the paths of command lines.
std::string realpath(const std::string& path);

// File handles: the host's descriptors. Each answers a DOS error code.
// Anything but a regular file is refused with 5, without blocking on it (a
// FIFO, a device). The name of a place is never followed if it is a link
// (the caller found its target): 5 when it became one meanwhile.
int open_file(const Place& at, int mode, int* fd);  // 0 read, 1 write, 2 both
// Creates a file or truncates an existing one.
int create_file(const Place& at, int* fd);
// Creates a file that did not exist (never one that was there, nor through
// a symbolic link): 80 when the name is taken.
int create_new(const Place& at, int* fd);
// A file without a name in a held folder (O_TMPFILE), which goes with its
// last descriptor unless link_file gives it one: 1 where the host's file
// system has none such.
int create_unnamed(const Dir& dir, int* fd);
// Tests: makes create_unnamed answer 1, as on a file system without them.
void use_unnamed_files(bool use);
// The mark of this run on a temporary file (an extended attribute): the
// host's name, its boot, the process number and the process's start, so
// that a later run can prove the file a leftover of a run that ended. False
// where the file system keeps no such marks (the file then never counts as
// a leftover).
bool mark_temp(int fd);
// Whether the entry is a plain file that a run of this host marked and that
// has ended (the process is gone, or another took its number, or the host
// started anew since): then its identity. A file without the mark, one of
// another host, or of a run still going answers false.
bool left_by_ended_run(const Place& at, uint64_t* dev, uint64_t* ino);
// Gives the file of a descriptor a name in a held folder: 80 when any entry
// holds it.
int link_file(int fd, const Place& at);
int read(int fd, void* buf, uint32_t n, uint32_t* got);
// A full host disk gives a short count, not an error, as DOS does.
int write(int fd, const void* buf, uint32_t n, uint32_t* written);
// Reads at a position without moving the file's (pread).
int read_at(int fd, void* buf, uint32_t n, int64_t pos, uint32_t* got);
int close(int fd);
int seek(int fd, int64_t offset, int whence, int64_t* pos);
int file_size(int fd, int64_t* size);
// The identity of an open file.
bool file_id(int fd, uint64_t* dev, uint64_t* ino);
// Cuts the file to its first `length` bytes.
int truncate(int fd, int64_t length);
// The host's lock of a whole file (flock), taken at once or not at all
// (33 while another process holds it).
int lock(int fd);
// Erases the name (a link itself, never its target).
int unlink(const Place& at);
// Erases the name only while it is still the file of that identity, so that
// nothing but the file a program made itself is ever erased; async-signal-
// safe (for the last-resort end).
int unlink_if(int dir_fd, const char* name, uint64_t dev, uint64_t ino);
// Atomic rename over an existing file.
int rename(const Place& from, const Place& to);
// Atomic rename to a name that is free: 80 when any entry holds it (a link
// too, whatever it leads to), and nothing changes.
int rename_new(const Place& from, const Place& to);

// Creates a folder (mode 0777 less the umask).
int make_dir(const Place& at);
// Adds the execute bits of the file at `from` to the mode of an open file.
int copy_exec_mode(const Place& from, int to_fd);

// Total and free bytes of the host file system that holds a folder.
bool fs_space(const Dir& dir, uint64_t* total, uint64_t* free);

// A plain file of the DOS layer's own bookkeeping in a held folder (the
// emulated disk's ledger), opened for reading and writing (made if need be
// when `make` is set), never through a link: the descriptor, -1 when it
// cannot be.
int open_ledger(const Dir& dir, const char* name, bool make);
// The host's lock of a whole file (flock), waited for; false when it cannot
// be taken. unlock gives it back.
bool lock_wait(int fd);
void unlock(int fd);
// Writes at a position without moving the file's (pwrite).
int write_at(int fd, const void* buf, uint32_t n, int64_t pos);

// The host environment; *set tells whether the variable exists.
std::string getenv(std::string_view name, bool* set = nullptr);
// Sets a variable of the environment, for this program and those it runs.
void set_env(const std::string& name, const std::string& value);

// Runs a host program with the given arguments (argv[0] included), the same
// environment, standard handles and working directory, and waits for it.
// Answers 0 and its exit code, or a DOS error code when it could not start.
int spawn_wait(const Place& program, const std::vector<std::string>& args, int* exit_code);

// The number of this process, and whether a process of a number runs now
// (also one that is not ours to signal).
long process_id();
bool process_running(long id);

// A file opened for appending, created if need be, closed when a program
// is run from here (O_APPEND | O_CLOEXEC); -1 when it cannot be opened.
int open_append(const std::string& path);
// Bytes in one write, so that what several processes append to one file at
// the same time is not mixed; async-signal-safe.
void write_once(int fd, const char* bytes, size_t n);

// One byte of standard input, unbuffered so that what follows stays for a
// child program; -1 at the end of the input.
int read_input_byte();

// A line on standard error (UTF-8), for reports about the host setup.
void report(std::string_view utf8_line);

}  // namespace dos::host
