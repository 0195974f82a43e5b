// Test support: a temporary program directory and real child processes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zevtest {

// Folder of the built program directory and of the source tree.
std::string progdir();
std::string source_dir();

// A fresh temporary folder, removed again when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Copies a program (or any file) of the program directory into this folder.
  void copy_from_progdir(const std::string& name) const;

 private:
  std::string path_;
};

// Makes a folder the working directory while it lives and goes back to the
// previous one after. Declare it after the TempDir it enters.
class InDir {
 public:
  explicit InDir(const std::string& path);
  ~InDir();
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

struct RunResult {
  int exit_code = -1;  // 128 + signal number when killed
  std::string out;
  std::string err;
};

// Runs a program with the given working directory, standard input and extra
// environment (an empty value removes a variable). Times out after timeout_s.
RunResult run(const std::vector<std::string>& argv, const std::string& cwd,
              const std::string& stdin_text = "",
              const std::map<std::string, std::string>& env = {}, int timeout_s = 60);
// The same with standard input a pipe that stays open and never gives a
// byte, as a desktop may start a program: not a terminal, and no end.
RunResult run_with_silent_input(const std::vector<std::string>& argv, const std::string& cwd,
                                const std::map<std::string, std::string>& env = {}, int timeout_s = 60);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// Lines of a text, split at CR LF.
std::vector<std::string> crlf_lines(const std::string& text);

}  // namespace zevtest
