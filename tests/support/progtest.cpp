#include "support/progtest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace zevtest {

std::string progdir() { return ZEV_PROGDIR; }
std::string source_dir() { return ZEV_SOURCE_DIR; }

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zevtest.XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const { write_file(file(name), bytes); }
std::string TempDir::read(const std::string& name) const { return read_file(file(name)); }
bool TempDir::exists(const std::string& name) const { return file_exists(file(name)); }

void TempDir::copy_from_progdir(const std::string& name) const {
  std::filesystem::copy_file(progdir() + "/" + name, file(name),
                             std::filesystem::copy_options::overwrite_existing);
}

InDir::InDir(const std::string& path) {
  char buf[4096];
  old_ = getcwd(buf, sizeof buf) ? buf : "/";
  ok_ = chdir(path.c_str()) == 0;
}

InDir::~InDir() { (void)!chdir(old_.c_str()); }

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
  return ::stat(path.c_str(), &st) == 0;
}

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
  if (!stdin_text.empty() && stdin_text.size() <= 4096) {
    ssize_t w = ::write(in_pipe[1], stdin_text.data(), stdin_text.size());
    if (w > 0) written = static_cast<size_t>(w);
  }

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (auto& s : envs) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    execve(a[0], a.data(), e.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  signal(SIGPIPE, SIG_IGN);
  int held = -1;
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
  while (out_open || err_open) {
    struct pollfd p[3];
    int n = 0;
    if (out_open) p[n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) p[n++] = {err_pipe[0], POLLIN, 0};
    if (in_pipe[1] >= 0) p[n++] = {in_pipe[1], POLLOUT, 0};
    int left = static_cast<int>(deadline - time(nullptr));
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(p, n, 1000) < 0) continue;
    for (int i = 0; i < n; ++i) {
      if (!p[i].revents) continue;
      if (p[i].fd == in_pipe[1]) {
        ssize_t w = ::write(in_pipe[1], stdin_text.data() + written, stdin_text.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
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

RunResult run(const std::vector<std::string>& argv, const std::string& cwd, const std::string& stdin_text,
              const std::map<std::string, std::string>& env, int timeout_s) {
  return run_child(argv, cwd, stdin_text, env, timeout_s, false);
}

RunResult run_with_silent_input(const std::vector<std::string>& argv, const std::string& cwd,
                                const std::map<std::string, std::string>& env, int timeout_s) {
  return run_child(argv, cwd, "", env, timeout_s, true);
}

}  // namespace zevtest
