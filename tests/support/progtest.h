// Test support: temporary program directories, real child processes (run to
// their end, in the background, on a terminal), headless runs and scripts.
#pragma once

#include <sys/types.h>

#include <chrono>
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

// Standard input of this process comes from a file while it lives (a
// report in this process waits for Enter).
class StdinFrom {
 public:
  explicit StdinFrom(const std::string& path);
  ~StdinFrom();
  StdinFrom(const StdinFrom&) = delete;
  StdinFrom& operator=(const StdinFrom&) = delete;

 private:
  int saved_;
};

// A temporary tree for a program of the chain, to be drive C by its real
// path: the program directory C:\PROG with copies of built files and a
// start.inf of a run of the chain, the start directory C:\ZIEL, and
// verz.inf naming both. Files are named relative to the tree.
class ProgTree {
 public:
  explicit ProgTree(const std::vector<std::string>& installed);
  const std::string& root() const { return root_; }
  std::string host(const std::string& rel) const { return root_ + "/" + rel; }
  void put(const std::string& rel, const std::string& bytes) const;
  std::string get(const std::string& rel) const;
  bool has(const std::string& rel) const;

 private:
  TempDir tmp_;
  std::string root_;
};

struct RunResult {
  int exit_code = -1;  // 128 + signal number when killed
  std::string out;
  std::string err;
};

// Runs a program with the given working directory, standard input and extra
// environment (an empty value removes a variable). Times out after timeout_s.
RunResult run(const std::vector<std::string>& argv, const std::string& cwd, const std::string& stdin_text = "",
              const std::map<std::string, std::string>& env = {}, int timeout_s = 60);
// The same with standard input a pipe that stays open and never gives a
// byte, as a desktop may start a program: not a terminal, and no end.
RunResult run_with_silent_input(const std::vector<std::string>& argv, const std::string& cwd,
                                const std::map<std::string, std::string>& env = {}, int timeout_s = 60);

// The settings of a headless run: input from the script file `script`,
// the VGA mode, the mouse driver there, and the drives (the test's own
// setting when empty).
std::map<std::string, std::string> headless_env(const std::string& script, const std::string& drives = "");
// Runs a program headless from cwd under a script, written to script_file
// with each "shot NAME" naming NAME in that file's folder; the output
// comes without the bells the program rang. Standard input is empty: every
// wait for Enter must end from the window.
RunResult run_headless(const std::vector<std::string>& argv, const std::string& cwd, const std::string& script_file,
                       const std::string& script, const std::string& drives);

// Pieces of headless scripts. A key for a box or dialog waits a virtual
// moment first, as a user waits for the box to show (a key typed before
// waits in the keyboard buffer; a click before would miss).
namespace script {
std::string then(const std::string& key);
std::string then_type(const std::string& text);
std::string shot(const std::string& name);
// n presses of Del: what the name field shows goes.
std::string del(int n);
// speicher's format choice: the check box of format i (1 to 6) at 640 x
// 480 clicked, then "o" for OK.
std::string format(int i);
}  // namespace script

// The path of a folder with every link resolved (the drives are mapped by
// it).
std::string real_path(const std::string& path);
// Copies files of the built program directory into a folder; answers the
// names it could not copy (missing from the build), empty when all came.
std::string install(const std::string& dir, const std::vector<std::string>& names);

// A program on a pseudo terminal of its own; killed when the object goes,
// if it still runs.
class Terminal {
 public:
  Terminal() = default;
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  // Starts it with the environment changed as for run. With `waiting`, those
  // bytes are in the terminal before the program starts.
  void start(const std::vector<std::string>& argv, const std::string& cwd = "", const std::string& waiting = "",
             const std::map<std::string, std::string>& env = {});
  // Reads the program's output until `want` appears or the time is up.
  bool read_until(std::string* got, const std::string& want, int ms = 5000);
  void send(const std::string& bytes);
  // Waits for the program to end; its exit code, or -1 when a signal ended it.
  int wait();

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

// How a child is started in the background: env changes the test's
// environment (an empty value removes a variable); a stream left at -1 is
// the test's own, or /dev/null with quiet (standard input then too).
struct Start {
  std::string cwd;
  std::map<std::string, std::string> env;
  int out = -1, err = -1;
  bool quiet = false;
  bool own_group = false;  // the child leads a process group of its own
  std::string file;        // the file run, where argv[0] is only the name it is called by
};
// Starts a program (searched on the PATH when its name has no slash);
// answers its process id.
pid_t start(const std::vector<std::string>& argv, const Start& how = {});

// True while a child runs (it has not ended yet).
bool running(pid_t pid);
// Waits up to a limit for a child to end; answers its exit code (128 when a
// signal ended it), or -1 when it did not end in time: it is killed then.
int wait_for(pid_t pid, std::chrono::milliseconds limit);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// Whether a host name has the form of the temporary files of the DOS
// layer's replacement writer: "ZV$", five base-36 figures, ".", three.
bool temp_file_form(const std::string& name);
// The names of that form in a host folder.
std::vector<std::string> temp_files(const std::string& dir);

// Lines joined, each ended with CR LF.
std::string crlf(const std::vector<std::string>& lines);
// Lines of a text, split at CR LF.
std::vector<std::string> crlf_lines(const std::string& text);
// Lines of a text, split at LF (a last line without one too).
std::vector<std::string> lf_lines(const std::string& text);

}  // namespace zevtest
