#include "platform/dos/console.h"

#include <cstdio>

#include "platform/dos/cp437.h"
#include "platform/dos/host.h"

namespace con {

void write(std::string_view text) {
  std::string u = cp437::to_utf8(text);
  std::fwrite(u.data(), 1, u.size(), stdout);
}

void write_line(std::string_view text) {
  write(text);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Reads byte by byte from the input handle, as DOS reads a console line, so
// that the rest of the input stays for the child programs.
std::string read_line() {
  std::fflush(stdout);
  std::string line;
  int c;
  while ((c = dos::host::read_input_byte()) >= 0 && c != '\n') line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return cp437::from_utf8(line);
}

void bell() {
  std::fputc(7, stdout);
  std::fflush(stdout);
}

void flush() { std::fflush(stdout); }

}  // namespace con
