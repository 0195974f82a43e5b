// The host operating system as the DOS layer needs it. Every POSIX call of
// the DOS layer is made here; the files above work on plain host paths
// (UTF-8, '/' separated, absolute) and DOS error codes. Paths longer than the
// host's limit (PATH_MAX) work too: they are reached a piece at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos::host {

// One name of a host folder ("." and ".." are never listed).
struct Name {
  std::string name;   // host name, UTF-8
  bool link = false;  // a symbolic link
};
// The names of a folder sorted by their bytes; false when it cannot be read.
bool list_names(const std::string& path, std::vector<Name>* out);

// What one entry of a folder is. Symbolic links are followed; a link that
// leads nowhere exists, as a link, but is neither file nor folder.
struct Entry {
  std::string name;  // host name, UTF-8
  bool exists = false;
  bool is_link = false;
  bool is_dir = false;
  bool is_file = false;  // a regular file
  bool read_only = false;
  uint64_t size = 0;
};
// Fills the fields of each entry of a folder from its name; false when the
// folder cannot be opened.
bool stat_entries(const std::string& dir, std::vector<Entry>* entries);
bool stat_entry(const std::string& dir, Entry* e);

// A folder's identity and the times of its last changes, for the listing
// cache: a folder whose stamp is unchanged holds the same names.
struct Stamp {
  uint64_t dev = 0, ino = 0;
  int64_t mtime_ns = 0, ctime_ns = 0;
  bool operator==(const Stamp&) const = default;
};
bool dir_stamp(const std::string& path, Stamp* stamp);
// The host's clock in nanoseconds, as file times count.
int64_t now_ns();

enum class Kind { None, File, Dir, Other };
Kind kind(const std::string& path);

// The working directory, however deep; empty when it is gone.
std::string getcwd();
// The identity of the working directory (dev and inode), to notice that
// somebody else moved it.
bool cwd_stamp(Stamp* stamp);
// Holds the working directory open, so that its identity cannot pass to a
// new folder while it is held; answers the descriptor (-1 on failure), to be
// given back with close().
int hold_cwd();
// Moves the working directory; a DOS error code (3 missing, 5 refused).
int chdir(const std::string& path);
// The path with every symbolic link, "." and ".." resolved; empty when some
// part of it does not exist.
std::string realpath(const std::string& path);

// File handles: the host's descriptors. Each answers a DOS error code.
// Anything but a regular file is refused with 5, without blocking on it (a
// FIFO, a device).
int open_file(const std::string& path, int mode, int* fd);  // 0 read, 1 write, 2 both
// Creates a file or truncates an existing one. Unless follow is set, a
// symbolic link in the last place is not followed (answers 5).
int create_file(const std::string& path, bool follow, int* fd);
// Creates a file that did not exist (never one that was there, nor through
// a symbolic link): 80 when the name is taken.
int create_new(const std::string& path, int* fd);
int read(int fd, void* buf, uint32_t n, uint32_t* got);
// A full host disk gives a short count, not an error, as DOS does.
int write(int fd, const void* buf, uint32_t n, uint32_t* written);
int close(int fd);
int seek(int fd, int64_t offset, int whence, int64_t* pos);
int file_size(int fd, int64_t* size);
// Cuts the file to its first `length` bytes.
int truncate(int fd, int64_t length);
// The host's lock of a whole file (flock), taken at once or not at all
// (33 while another process holds it).
int lock(int fd);
int unlink(const std::string& path);
// Atomic rename over an existing file.
int rename(const std::string& from, const std::string& to);
// Atomic rename to a name that is free: 80 when any entry holds it (a link
// too, whatever it leads to), and nothing changes.
int rename_new(const std::string& from, const std::string& to);

// Creates a folder (mode 0777 less the umask).
int make_dir(const std::string& path);
// Adds the execute bits of `from` to the mode of `to`.
int copy_exec_mode(const std::string& from, const std::string& to);

// Total and free bytes of the host file system that holds path.
bool fs_space(const std::string& path, uint64_t* total, uint64_t* free);

// The host environment; *set tells whether the variable exists.
std::string getenv(std::string_view name, bool* set = nullptr);
// Sets a variable of the environment, for this program and those it runs.
void set_env(const std::string& name, const std::string& value);

// Runs a host program with the given arguments (argv[0] included), the same
// environment, standard handles and working directory, and waits for it.
// Answers 0 and its exit code, or a DOS error code when it could not start.
int spawn_wait(const std::string& path, const std::vector<std::string>& args, int* exit_code);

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
