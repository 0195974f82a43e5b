// The trace file of ZEVANORT_TRACE.
#include "platform/dos/trace.h"

#include <errno.h>   // program_invocation_short_name
#include <stdlib.h>  // on_exit

#include <algorithm>
#include <cstring>

#include "platform/dos/cp437.h"
#include "platform/dos/host.h"

namespace dos::trace {

bool g_on = false;

namespace {

int g_fd = -1;
// "<program> ", kept ready for the end in a signal handler.
char g_name[64];
size_t g_name_len = 0;

// The decimal digits of v, written backwards from end; answers the first.
char* digits(unsigned long v, char* end) {
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  return end;
}

// The exit code that exit() was given: a return from main, halt, a run-time
// error stop.
void at_exit(int status, void*) {
  if (g_on) event("end " + std::to_string(status));
}

// Opens the file of ZEVANORT_TRACE and writes the start.
void start() {
  std::string path = host::getenv("ZEVANORT_TRACE");
  if (path.empty()) return;
  // A relative name counts from where the first program started: the
  // programs it runs get the full name, as they work in other folders.
  if (path[0] != '/') {
    std::string cwd = host::getcwd();
    path = cwd + (cwd.empty() || cwd.back() == '/' ? "" : "/") + path;
    host::set_env("ZEVANORT_TRACE", path);
  }
  g_fd = host::open_append(path);
  if (g_fd < 0) {
    host::report("ZEVANORT_TRACE: " + path + " lässt sich nicht öffnen, es wird nicht mitgeschrieben");
    return;
  }
  const char* name =
      program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name : "zevanort";
  g_name_len = std::min(std::strlen(name), sizeof g_name - 2);
  std::memcpy(g_name, name, g_name_len);
  g_name[g_name_len++] = ' ';
  on_exit(at_exit, nullptr);  // before any exit procedure: the end comes last
  g_on = true;
  event("start");
}

// Every program of the suite starts its trace before main.
struct AtStart {
  AtStart() { start(); }
} g_at_start;

}  // namespace

void event(std::string_view text) {
  if (!g_on) return;
  std::string line(g_name, g_name_len);
  line += std::to_string(host::process_id());
  line += ' ';
  line += text;
  line += '\n';
  host::write_once(g_fd, line.data(), line.size());
}

void call(std::string_view service, std::string_view args, std::string_view result) {
  std::string e(service);
  if (!args.empty()) {
    e += ' ';
    e += args;
  }
  e += " -> ";
  e += result;
  event(e);
}

std::string text(std::string_view cp437_text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string plain;
  for (char c : cp437_text) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || b == '"') {
      plain += "\\x";
      plain += kHex[b >> 4];
      plain += kHex[b & 15];
    } else {
      plain += c;
    }
  }
  return "\"" + cp437::to_utf8(plain) + "\"";
}

std::string hex(unsigned value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), kHex[value & 15]);
    value >>= 4;
  } while (value);
  if (s.size() < 2) s.insert(s.begin(), '0');
  return s + "h";
}

void end_now(int code, int sig) {
  if (!g_on) return;
  char line[sizeof g_name + 64];
  std::memcpy(line, g_name, g_name_len);
  char* p = line + g_name_len;
  char num[24];
  char* end = num + sizeof num;
  char* d = digits(static_cast<unsigned long>(host::process_id()), end);
  std::memcpy(p, d, static_cast<size_t>(end - d));
  p += end - d;
  const char* what = sig ? " end signal " : " end ";
  std::memcpy(p, what, std::strlen(what));
  p += std::strlen(what);
  d = digits(static_cast<unsigned long>(sig ? sig : code), end);
  std::memcpy(p, d, static_cast<size_t>(end - d));
  p += end - d;
  *p++ = '\n';
  host::write_once(g_fd, line, static_cast<size_t>(p - line));
}

}  // namespace dos::trace
