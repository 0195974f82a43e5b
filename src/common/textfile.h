// DOS text files as the run time reads and writes them: lines ended by CR LF
// (a lone LF is taken as a line end too), Ctrl-Z ends the file, reading past
// the end gives empty lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/numtext.h"
#include "platform/dos/dos.h"

namespace rt {

// Ctrl-Z (26): a DOS text file ends at it.
inline constexpr char kCtrlZ = 0x1A;

struct TextFile {
  std::string name;
  dos::Handle handle = -1;
  bool is_open = false;
  bool output = false;
  std::string buf;        // read or write buffer
  size_t pos = 0;         // read position in buf
  bool host_end = false;  // the host file has no more bytes
  bool ctrl_z = false;    // a Ctrl-Z was met
  // Reading: at most this many bytes of the file are looked at; the file
  // ends there as if it were shorter (0: no limit). Set after text_reset.
  uint64_t limit = 0;
  uint64_t taken = 0;      // bytes read from the host so far
  bool in_memory = false;  // the whole file is in buf (text_reset_bytes)
  std::string line;        // a line read across a refill of buf (text_line)
};

// Open an existing file for reading / create one anew; answer the IOResult
// (0 or the DOS error code). The file is not open after a failure.
int text_reset(TextFile& f, std::string_view name);
int text_rewrite(TextFile& f, std::string_view name);
// Opens bytes already read (standard input, read to its end) as a file for
// reading; the name is for reports.
void text_reset_bytes(TextFile& f, std::string bytes, std::string_view name);
// Reads a file already open for reading through its handle, from where it
// stands; the close closes the handle.
void text_reset_handle(TextFile& f, dos::Handle h, std::string_view name);

// True at the end of the file or at a Ctrl-Z.
inline bool text_eof(TextFile& f);
// text_eof where the next byte is not in the read buffer, or ends the file.
bool text_eof_at_edge(TextFile& f);
// Reads one line and skips its line end. At most limit characters are kept;
// the rest of a longer line is skipped. Past the end: an empty line.
std::string text_readln(TextFile& f, size_t limit = 255);
// The same line as a view, without a copy where the line lies in the read
// buffer: valid until the next operation on the file.
inline std::string_view text_line(TextFile& f, size_t limit = 255);
// text_line for a line that does not lie whole in the read buffer.
std::string_view text_line_across(TextFile& f, size_t limit);
// Reads one line as text_line does and converts it as val_real does: *ok
// tells whether it is a number, *value is it then. Answers the line.
inline std::string_view text_real(TextFile& f, size_t limit, double* value, bool* ok);
// Reads at most one character of the current line (none at a line end or the
// end of the file) and then skips the rest of the line.
std::string text_read_first_char_line(TextFile& f);
// Back to the start of a file opened for reading.
void text_rewind(TextFile& f);

void text_write(TextFile& f, std::string_view s);
void text_writeln(TextFile& f, std::string_view s);

// Closes the file, writing what is buffered.
void text_close(TextFile& f);

// Tests: files are read n bytes at a time instead of 64 KB (0: 64 KB again),
// so that lines across the end of the read buffer come with small files.
void text_set_read_size(size_t n);

// The usual case inline: a byte in the read buffer that is no Ctrl-Z.
inline bool text_eof(TextFile& f) {
  if (f.pos < f.buf.size() && !f.ctrl_z && !f.output && f.buf[f.pos] != kCtrlZ) return false;
  return text_eof_at_edge(f);
}

// The usual case inline: the line and its line end lie in the buffer
// (where the file has not been opened, or is written, the buffer holds no
// line end, and the general way answers). The buffer is a string, so a NUL
// follows its last byte: the scan needs no test for the end of the buffer
// but at the few characters below blank.
inline std::string_view text_line(TextFile& f, size_t limit) {
  const char* begin = f.buf.data() + f.pos;
  const char* end = f.buf.data() + f.buf.size();
  const char* p = begin;
  for (;;) {
    while (static_cast<unsigned char>(*p) > kCtrlZ) ++p;
    if (p >= end || *p == '\r' || *p == '\n' || *p == kCtrlZ) break;
    ++p;
  }
  if (p < end && !f.ctrl_z && !f.output && (*p == '\n' || (*p == '\r' && p + 1 < end))) {
    const size_t n = static_cast<size_t>(p - begin);
    f.pos += n + 1 + (*p == '\r' && p[1] == '\n');
    return std::string_view(begin, n < limit ? n : limit);
  }
  return text_line_across(f, limit);
}

// The common line of a number, figures with a point and no more than 15 of
// them ended by its line end, is converted in the same pass that finds the
// line end; every other line is read first and converted after.
[[gnu::always_inline]] inline std::string_view text_real(TextFile& f, size_t limit, double* value, bool* ok) {
  const char* const begin = f.buf.data() + f.pos;
  const char* const end = f.buf.data() + f.buf.size();
  const char* p = begin;
  while (*p == ' ') ++p;
  const bool neg = *p == '-';
  p += *p == '-' || *p == '+';
  uint64_t m = 0;
  const char* const figures = p;
  unsigned d;
  while ((d = static_cast<unsigned char>(*p - '0')) < 10) {
    m = m * 10 + d;
    ++p;
  }
  ptrdiff_t digits = p - figures, decimals = 0;
  if (*p == '.') {
    const char* const fraction = ++p;
    while ((d = static_cast<unsigned char>(*p - '0')) < 10) {
      m = m * 10 + d;
      ++p;
    }
    decimals = p - fraction;
    digits += decimals;
  }
  const size_t n = static_cast<size_t>(p - begin);
  // A Ctrl-Z met stays at the read position, so it fails here as no line end.
  const bool ended = *p == '\n' || (*p == '\r' && p + 1 < end);
  if (ended && static_cast<size_t>(digits - 1) < 15 && n <= limit && !f.output) {
    f.pos += n + 1 + (*p == '\r' && p[1] == '\n');
    const double v = static_cast<double>(m) / detail::kPow10[decimals];
    *value = neg ? -v : v;
    *ok = true;
    return std::string_view(begin, n);
  }
  std::string_view line = text_line(f, limit);
  *ok = val_real(line, value);
  return line;
}

}  // namespace rt
