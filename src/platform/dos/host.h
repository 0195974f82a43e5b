// The host operating system as the DOS layer needs it. Every POSIX call of
// the DOS layer is made here; the files above work on plain host paths
// (UTF-8, '/' separated) and DOS error codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos::host {

// One entry of a host folder ("." and ".." are never listed).
struct Entry {
  std::string name;  // host name, UTF-8
  bool is_dir = false;
  bool is_file = false;  // a regular file (symbolic links are followed)
  bool read_only = false;
  uint64_t size = 0;
};

// The entries of a folder sorted by the bytes of their names; false when the
// folder cannot be read.
bool list_dir(const std::string& path, std::vector<Entry>* out);
// A value that changes whenever a folder's content changes (its inode and
// modification time), for the alias cache; false when it cannot be had.
bool dir_stamp(const std::string& path, std::string* stamp);

enum class Kind { None, File, Dir, Other };
Kind kind(const std::string& path);

std::string getcwd();  // empty when the working directory is gone
bool chdir(const std::string& path);
std::string realpath(const std::string& path);  // empty when it does not resolve

// File handles: the host's descriptors. Each answers a DOS error code.
int open_file(const std::string& path, int mode, int* fd);  // 0 read, 1 write, 2 both
int create_file(const std::string& path, int* fd);          // truncates an existing file
int read(int fd, void* buf, uint32_t n, uint32_t* got);
int write(int fd, const void* buf, uint32_t n, uint32_t* written);
int close(int fd);
int seek(int fd, int64_t offset, int whence, int64_t* pos);
int file_size(int fd, int64_t* size);
int unlink(const std::string& path);
// Atomic rename over an existing file.
int rename(const std::string& from, const std::string& to);

// Total and free bytes of the host file system that holds path.
bool fs_space(const std::string& path, uint64_t* total, uint64_t* free);

// The host environment; *set tells whether the variable exists.
std::string getenv(std::string_view name, bool* set = nullptr);

// Runs a host program with the given arguments (argv[0] included), the same
// environment, standard handles and working directory, and waits for it.
// Answers 0 and its exit code, or a DOS error code when it could not start.
int spawn_wait(const std::string& path, const std::vector<std::string>& args, int* exit_code);

// One byte of standard input, unbuffered so that what follows stays for a
// child program; -1 at the end of the input.
int read_input_byte();

// A line on standard error (UTF-8), for reports about the host setup.
void report(std::string_view utf8_line);

}  // namespace dos::host
