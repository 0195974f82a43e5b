/*
 * Runs programs as child processes for the tests and supplies the folders, files and text helpers
 * around them. Captured runs share one function that merges the environment, forks, feeds the
 * input and collects both outputs; a headless run first writes its script to a file and names that
 * file in the environment. Other children are started without capture and polled by the caller, or
 * run behind a pseudo-terminal. On all these paths an empty environment value removes the
 * variable. The folder, working directory, standard input and terminal helpers undo their change
 * in the destructor, and two of them change state of the whole test process.
 */
#include "support/progtest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

using namespace std::chrono_literals;

namespace zevtest {

std::string progdir() { return ZEV_PROGDIR; }
std::string source_dir() { return ZEV_SOURCE_DIR; }

// An empty TMPDIR counts as not set. mkdtemp writes the chosen name over the six X, so it gets a
// writable copy with its own terminating zero.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zevtest.XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  // The error code keeps remove_all from throwing out of the destructor; what cannot be removed
  // stays behind.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const { write_file(file(name), bytes); }
std::string TempDir::read(const std::string& name) const { return read_file(file(name)); }
bool TempDir::exists(const std::string& name) const { return file_exists(file(name)); }

void TempDir::copy_from_progdir(const std::string& name) const {
  std::filesystem::copy_file(progdir() + "/" + name, file(name), std::filesystem::copy_options::overwrite_existing);
}

// root_ is computed from tmp_, so tmp_ has to be declared before it in the class. Links in the
// path are resolved here, once for all paths built on it.
ProgTree::ProgTree(const std::vector<std::string>& installed) : root_(real_path(tmp_.path())) {
  ::mkdir(host("prog").c_str(), 0777);
  ::mkdir(host("ziel").c_str(), 0777);
  // A program that is not there is recorded as a failure with its name, but the tree is still
  // completed.
  EXPECT_EQ(install(host("prog"), installed), "") << "missing from the build";
  put("prog/start.inf", "1\r\n");
  put("prog/verz.inf", "C:\\ZIEL\r\nC:\\PROG\r\n");
}

void ProgTree::put(const std::string& rel, const std::string& bytes) const { write_file(host(rel), bytes); }
std::string ProgTree::get(const std::string& rel) const { return read_file(host(rel)); }
bool ProgTree::has(const std::string& rel) const { return file_exists(host(rel)); }

// Changes the working directory of the whole test process. A failed change does not throw; it is
// kept in ok_, which the test has to check before it relies on relative names.
InDir::InDir(const std::string& path) {
  char buf[4096];
  old_ = getcwd(buf, sizeof buf) ? buf : "/";
  ok_ = chdir(path.c_str()) == 0;
}

InDir::~InDir() { (void)!chdir(old_.c_str()); }

// Keeps a duplicate of descriptor 0 first, since dup2 closes the old one; the destructor puts the
// duplicate back. Children started in between inherit the file as their input.
StdinFrom::StdinFrom(const std::string& path) : saved_(::dup(0)) {
  int fd = ::open(path.c_str(), O_RDONLY);
  ::dup2(fd, 0);
  ::close(fd);
}

StdinFrom::~StdinFrom() {
  ::dup2(saved_, 0);
  ::close(saved_);
}

// A file that cannot be opened reads as an empty string, so a test that must tell missing from
// empty asks file_exists as well.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) {
  struct stat st;
  // stat follows links, so a link that leads nowhere counts as not there.
  return ::stat(path.c_str(), &st) == 0;
}

bool temp_file_form(const std::string& n) {
  // Eight characters, a dot and three more: ZV$0A1B2.TMP passes. With the prefix and the dot
  // checked here, the loop has to look only at positions 3 to 7 and 9 to 11, where lower case is
  // refused.
  if (n.size() != 12 || n.compare(0, 3, "ZV$") != 0 || n[8] != '.') return false;
  for (size_t i = 3; i < 12; ++i)
    if (i != 8 && !((n[i] >= '0' && n[i] <= '9') || (n[i] >= 'A' && n[i] <= 'Z'))) return false;
  return true;
}

std::vector<std::string> temp_files(const std::string& dir) {
  std::vector<std::string> found;
  // A folder that cannot be opened gives an empty list instead of an exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (temp_file_form(e.path().filename().string())) found.push_back(e.path().filename().string());
  return found;
}

std::map<std::string, std::string> headless_env(const std::string& script, const std::string& drives) {
  std::map<std::string, std::string> env = {{"ZEVANORT_VIDEO", "headless"},
                                            {"ZEVANORT_SCRIPT", script},
                                            {"ZEVANORT_GRAPHICS", "vga"},
                                            {"ZEVANORT_MOUSE", ""}};
  // Without drives the entry is left out rather than set empty: an empty value would remove the
  // variable, while a missing entry lets the child inherit the one of the test process.
  if (!drives.empty()) env["ZEVANORT_DRIVES"] = drives;
  return env;
}

RunResult run_headless(const std::vector<std::string>& argv, const std::string& cwd, const std::string& script_file,
                       const std::string& script, const std::string& drives) {
  // Keeps the final slash. A name without a slash gives an empty folder, because npos + 1 is 0,
  // and the shots then stay relative.
  const std::string folder = script_file.substr(0, script_file.rfind('/') + 1);
  std::string sc;
  for (size_t p = 0; p < script.size();) {
    size_t e = script.find('\n', p);
    // On a last line without a newline e is npos, and substr cuts the huge length down to what is
    // left. That line gets its newline below.
    std::string line = script.substr(p, e - p);
    // Puts the shot beside the script: with the script /tmp/a/s.txt, "shot p.bmp" becomes "shot
    // /tmp/a/p.bmp".
    if (line.rfind("shot ", 0) == 0) line = "shot " + folder + line.substr(5);
    sc += line + "\n";
    p = e == std::string::npos ? script.size() : e + 1;
  }
  write_file(script_file, sc);
  RunResult r = run(argv, cwd, "", headless_env(script_file, drives));
  std::string out;
  // Bell characters are taken out of the standard output, so that tests compare the text alone;
  // standard error is left as it came.
  for (char ch : r.out)
    if (ch != '\a') out += ch;
  r.out = out;
  return r;
}

namespace script {
std::string then(const std::string& key) { return "wait 1500\nkey " + key + "\n"; }
std::string then_type(const std::string& text) { return "wait 1500\ntype " + text + "\n"; }
std::string shot(const std::string& name) { return "wait 1500\nshot " + name + "\n"; }
std::string del(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "key Del\n";
  return s;
}
std::string format(int i) {
  // The click goes 32 further down for each i: 127 + 16 is 143 for i = 0, 127 + 48 is 175 for i =
  // 1.
  return "wait 1500\nclick 154 " + std::to_string(127 + 16 * (2 * i + 1)) + "\nwait 300\ntype o\n";
}
}  // namespace script

std::string real_path(const std::string& path) {
  char buf[PATH_MAX];
  const char* p = ::realpath(path.c_str(), buf);
  // A path that cannot be resolved, for example because it does not exist, is returned as given.
  return p ? p : path;
}

// Goes on after a failed copy and returns the failed names separated by spaces, so that one
// message shows them all; an empty string means that everything was copied.
std::string install(const std::string& dir, const std::vector<std::string>& names) {
  std::string missing;
  for (const std::string& n : names) {
    std::error_code ec;
    std::filesystem::copy_file(progdir() + "/" + n, dir + "/" + n, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec) missing += (missing.empty() ? "" : " ") + n;
  }
  return missing;
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// Only the pair CR LF ends a line; a lone LF stays inside it. A closing CR LF adds no empty line:
// "a\r\n\r\nb" gives "a", "" and "b", and "a\r\n" gives just "a".
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t e = text.find("\r\n", pos);
    if (e == std::string::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, e - pos));
    pos = e + 2;
  }
  return lines;
}

// A CR before the LF stays at the end of the line.
std::vector<std::string> lf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

namespace {

// hold_input: standard input stays open (and silent) until the program ends.
RunResult run_child(const std::vector<std::string>& argv, const std::string& cwd, const std::string& stdin_text,
                    const std::map<std::string, std::string>& env, int timeout_s, bool hold_input) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    if (eq != std::string::npos) merged[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (auto& [k, v] : env) {
    if (v.empty()) merged.erase(k);
    else merged[k] = v;
  }
  std::vector<std::string> envs;
  for (auto& [k, v] : merged) envs.push_back(k + "=" + v);

  // Input that fits the pipe is there before the program starts, as typed
  // ahead: a program that looks for a waiting line finds it on every run.
  size_t written = 0;
  // Nobody reads the pipe yet, so a write larger than it can hold would block here for good.
  // Longer input is left to the poll loop.
  if (!stdin_text.empty() && stdin_text.size() <= 4096) {
    ssize_t w = ::write(in_pipe[1], stdin_text.data(), stdin_text.size());
    if (w > 0) written = static_cast<size_t>(w);
  }

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // If the child kept this write end, it would never see the end of its own input.
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (auto& s : envs) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    // There is no search in PATH: argv[0] has to be a path, and a relative one is resolved from
    // cwd, which is already entered.
    execve(a[0], a.data(), e.data());
    _exit(127);
  }
  close(in_pipe[0]);
  // The parent has to drop its copies of the write ends, or the reads below would never report the
  // end of the output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Writing to a program that has stopped reading then fails with an error instead of killing the
  // test process. The setting lasts, so children started later inherit it.
  signal(SIGPIPE, SIG_IGN);
  int held = -1;
  // Empty input closes the pipe at once, which the program sees as end of file, unless it is to be
  // held open. A value of -1 keeps the pipe out of the poll loop.
  if (stdin_text.empty()) {
    if (hold_input) held = in_pipe[1];
    else close(in_pipe[1]);
    in_pipe[1] = -1;
  } else if (written == stdin_text.size()) {
    close(in_pipe[1]);
    in_pipe[1] = -1;
  }
  RunResult r;
  bool out_open = true, err_open = true;
  time_t deadline = time(nullptr) + timeout_s;
  // Ends when both outputs are closed, not when the program exits: a process it leaves behind with
  // an output open keeps the loop going until the deadline.
  while (out_open || err_open) {
    struct pollfd p[3];
    int n = 0;
    if (out_open) p[n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) p[n++] = {err_pipe[0], POLLIN, 0};
    if (in_pipe[1] >= 0) p[n++] = {in_pipe[1], POLLOUT, 0};
    int left = static_cast<int>(deadline - time(nullptr));
    // What was read so far is kept. A program killed here is reported as 137, 128 plus the 9 of
    // SIGKILL.
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    // Waits one second at most, so that the deadline is looked at again even when the program is
    // silent.
    if (poll(p, n, 1000) < 0) continue;
    for (int i = 0; i < n; ++i) {
      if (!p[i].revents) continue;
      if (p[i].fd == in_pipe[1]) {
        ssize_t w = ::write(in_pipe[1], stdin_text.data() + written, stdin_text.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // An error ends the input just as the last byte does; closing the pipe gives the program
        // its end of file.
        if (w < 0 || written == stdin_text.size()) {
          close(in_pipe[1]);
          in_pipe[1] = -1;
        }
        continue;
      }
      char buf[65536];
      ssize_t got = ::read(p[i].fd, buf, sizeof buf);
      if (got <= 0) {
        if (p[i].fd == out_pipe[0]) out_open = false;
        else err_open = false;
      } else if (p[i].fd == out_pipe[0]) {
        r.out.append(buf, static_cast<size_t>(got));
      } else {
        r.err.append(buf, static_cast<size_t>(got));
      }
    }
  }
  if (in_pipe[1] >= 0) close(in_pipe[1]);
  if (held >= 0) close(held);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace

pid_t start(const std::vector<std::string>& argv, const Start& how) {
  pid_t pid = fork();
  if (pid == 0) {
    // Set here and again in the parent, because either may run first: the group exists before the
    // program starts and also before start returns to the caller.
    if (how.own_group) setpgid(0, 0);
    if (!how.cwd.empty() && chdir(how.cwd.c_str()) != 0) _exit(127);
    for (auto& [k, v] : how.env) {
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
    }
    if (how.quiet) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      // Descriptors given by the caller win over quiet and are put in place below.
      if (how.out < 0) dup2(null, 1);
      if (how.err < 0) dup2(null, 2);
    }
    if (how.out >= 0) dup2(how.out, 1);
    if (how.err >= 0) dup2(how.err, 2);
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    // file names the program to execute while argv[0] stays what the program sees as its own name.
    // A name without a slash is looked up in PATH, as changed by how.env.
    execvp(how.file.empty() ? a[0] : how.file.c_str(), a.data());
    _exit(127);
  }
  if (pid > 0 && how.own_group) setpgid(pid, pid);
  return pid;
}

// Asking also collects a child that has ended, so after a false its exit code can no longer be had
// from wait_for.
bool running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// Looks every 20 ms, and at least once even with a limit of 0. Returns the exit code, 128 for an
// end by any signal, or -1 when the limit passed and the child was killed.
int wait_for(pid_t pid, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < until);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

Terminal::~Terminal() {
  // pid_ is -1 after wait, so only a child not yet waited for is killed and collected.
  if (pid_ > 0) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
  if (master_ >= 0) close(master_);
}

void Terminal::start(const std::vector<std::string>& argv, const std::string& cwd, const std::string& waiting,
                     const std::map<std::string, std::string>& env) {
  pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    for (auto& [k, v] : env) {
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
    }
    if (!waiting.empty()) {
      // The keys must wait in the terminal before the program looks: take
      // the terminal out of line mode and wait until they have arrived.
      termios m;
      if (tcgetattr(0, &m) == 0) {
        // In line mode poll would report nothing until a whole line had come, and echo would mix
        // the keys into the output that the test reads.
        m.c_lflag &= ~(ICANON | ECHO);
        tcsetattr(0, TCSANOW, &m);
      }
      pollfd p{0, POLLIN, 0};
      // Gives up after 10 seconds and starts the program anyway, so a child without its keys does
      // not hang here.
      poll(&p, 1, 10000);
      std::this_thread::sleep_for(50ms);  // the rest of the bytes
    }
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execv(a[0], a.data());
    _exit(127);
  }
  if (!waiting.empty()) send(waiting);
}

bool Terminal::read_until(std::string* got, const std::string& want, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Searches all of got, including text from earlier calls: to wait for a second appearance the
  // caller has to clear it first.
  while (got->find(want) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[512];
    ssize_t n = ::read(master_, buf, sizeof buf);
    // The terminal gives no more once the program's side is closed; on Linux that read fails
    // rather than returning 0.
    if (n <= 0) return got->find(want) != std::string::npos;
    got->append(buf, static_cast<size_t>(n));
  }
  return true;
}

void Terminal::send(const std::string& bytes) {
  // ASSERT_EQ needs a function returning void, and it leaves only this one: the caller runs on
  // after a short write, with the failure recorded.
  ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Waits without a time limit; an end by a signal gives -1.
int Terminal::wait() {
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

RunResult run(const std::vector<std::string>& argv, const std::string& cwd, const std::string& stdin_text,
              const std::map<std::string, std::string>& env, int timeout_s) {
  return run_child(argv, cwd, stdin_text, env, timeout_s, false);
}

RunResult run_with_silent_input(const std::vector<std::string>& argv, const std::string& cwd,
                                const std::map<std::string, std::string>& env, int timeout_s) {
  // The program sees an input that is neither readable nor at its end, unlike run with empty text,
  // where it meets the end of file at once.
  return run_child(argv, cwd, "", env, timeout_s, true);
}

}  // namespace zevtest
