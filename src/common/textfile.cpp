/*
 * Moves text between DOS handles and one buffer per TextFile, which can also hold a whole file in
 * memory. Reading goes through peek and line_across, which call fill once pos reaches the end of
 * the buffer; writing gathers in the same buffer until flush_out empties it. An output file has to
 * be closed, as its last bytes reach the disk only then. A failed open is answered as a code,
 * while a failed read, write, seek or close ends the program through run_error.
 */
#include "common/textfile.h"

#include <algorithm>

#include "common/runtime.h"

namespace rt {
namespace {

constexpr size_t kBufSize = 65536;
size_t g_read_size = kBufSize;

// Refills the read buffer when it is used up. Answers false at the host end.
bool fill(TextFile& f) {
  if (f.pos < f.buf.size()) return true;
  if (f.host_end) return false;
  uint64_t want = g_read_size;
  // With a limit of 100000 the reads ask for 65536, then 34464, then 0 bytes; the 0 skips the read
  // and leaves got at 0, which counts as the host end below.
  if (f.limit != 0) want = std::min<uint64_t>(want, f.limit > f.taken ? f.limit - f.taken : 0);
  f.buf.resize(static_cast<size_t>(want));
  uint32_t got = 0;
  if (want > 0 && dos::read(f.handle, f.buf.data(), static_cast<uint32_t>(want), &got) != dos::kOk)
    run_error(kReadError, f.name);
  f.buf.resize(got);
  f.taken += got;
  f.pos = 0;
  if (got == 0) {
    f.host_end = true;
    return false;
  }
  return true;
}

// Next character without taking it; -1 at the end (Ctrl-Z included).
int peek(TextFile& f) {
  if (!f.is_open || f.output || f.ctrl_z) return -1;
  if (!fill(f)) return -1;
  unsigned char c = static_cast<unsigned char>(f.buf[f.pos]);
  if (c == kCtrlZ) {
    // The position stays on the Ctrl-Z, so later reads stop here too until text_rewind clears the
    // flag.
    f.ctrl_z = true;
    return -1;
  }
  return c;
}

void flush_out(TextFile& f) {
  if (f.buf.empty()) return;
  uint32_t w = 0;
  int e = dos::write(f.handle, f.buf.data(), static_cast<uint32_t>(f.buf.size()), &w);
  // A full disk can store less without an error code, so the count is compared as well.
  if (e != dos::kOk || w != f.buf.size()) run_error(kWriteError, f.name);
  f.buf.clear();
}

// Skips one line end (CR LF, a lone CR or a lone LF).
void skip_line_end(TextFile& f) {
  int c = peek(f);
  if (c == '\r') {
    ++f.pos;
    // This peek may refill the buffer, so a CR LF split between two reads still counts as one line
    // end.
    if (peek(f) == '\n') ++f.pos;
  } else if (c == '\n') {
    ++f.pos;
  }
}

}  // namespace

int text_reset(TextFile& f, std::string_view name) {
  if (f.is_open) text_close(f);
  f = TextFile{};
  f.name = std::string(name);
  dos::Handle h;
  int e = dos::open(name, dos::OpenMode::Read, &h);
  if (e != dos::kOk) return e;
  f.handle = h;
  f.is_open = true;
  return 0;
}

void text_reset_handle(TextFile& f, dos::Handle h, std::string_view name) {
  if (f.is_open) text_close(f);
  f = TextFile{};
  f.name = std::string(name);
  f.handle = h;
  f.is_open = true;
}

void text_reset_bytes(TextFile& f, std::string bytes, std::string_view name) {
  if (f.is_open) text_close(f);
  f = TextFile{};
  f.name = std::string(name);
  f.buf = std::move(bytes);
  // Keeps fill from reading through the handle, which stays -1 here.
  f.host_end = true;
  f.in_memory = true;
  f.is_open = true;
}

int text_rewrite(TextFile& f, std::string_view name) {
  if (f.is_open) text_close(f);
  f = TextFile{};
  f.name = std::string(name);
  dos::Handle h;
  int e = dos::create(name, &h);
  if (e != dos::kOk) return e;
  f.handle = h;
  f.is_open = true;
  f.output = true;
  return 0;
}

bool text_eof_at_edge(TextFile& f) { return peek(f) < 0; }

namespace {

inline bool ends_line(char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }

// A line that does not lie whole in the buffer (it runs past the bytes read
// so far, or its CR is the last byte read): taken a buffer's worth at a
// time into f.line, refilling as it goes.
std::string_view line_across(TextFile& f, size_t limit) {
  f.line.clear();
  while (f.is_open && !f.output && !f.ctrl_z && fill(f)) {
    const char* begin = f.buf.data() + f.pos;
    const char* end = f.buf.data() + f.buf.size();
    const char* p = begin;
    while (p < end && !ends_line(*p)) ++p;
    size_t n = static_cast<size_t>(p - begin);
    // Only the keeping stops at limit; the position still moves over the whole line, so the next
    // read starts at the following one.
    if (f.line.size() < limit) f.line.append(begin, std::min(n, limit - f.line.size()));
    f.pos += n;
    if (p < end) {
      if (*p == kCtrlZ) f.ctrl_z = true;
      break;
    }
  }
  skip_line_end(f);
  return f.line;
}

}  // namespace

std::string_view text_line_across(TextFile& f, size_t limit) {
  if (f.ctrl_z || f.output) return {};
  return line_across(f, limit);
}

std::string text_readln(TextFile& f, size_t limit) { return std::string(text_line(f, limit)); }

std::string text_read_first_char_line(TextFile& f) {
  std::string first;
  int c = peek(f);
  if (c >= 0 && c != '\r' && c != '\n') first = static_cast<char>(c);
  // The first character was only peeked at, so this takes the whole line, keeping none of it.
  text_readln(f, 0);
  return first;
}

void text_rewind(TextFile& f) {
  if (!f.is_open || f.output) return;
  // The buffer is the only copy of these bytes: it is kept, and host_end stays true.
  if (f.in_memory) {
    f.pos = 0;
    f.ctrl_z = false;
    return;
  }
  if (dos::seek(f.handle, 0, 0, nullptr) != dos::kOk) run_error(kReadError, f.name);
  f.buf.clear();
  f.pos = 0;
  f.host_end = false;
  f.ctrl_z = false;
  f.taken = 0;
}

void text_write(TextFile& f, std::string_view s) {
  if (!f.is_open || !f.output) run_error(kWriteError, f.name);
  f.buf.append(s);
  if (f.buf.size() >= kBufSize) flush_out(f);
}

void text_writeln(TextFile& f, std::string_view s) {
  text_write(f, s);
  text_write(f, "\r\n");
}

void text_set_read_size(size_t n) { g_read_size = n ? n : kBufSize; }

void text_close(TextFile& f) {
  if (!f.is_open) return;
  // Must come before the handle is closed and the buffer cleared.
  if (f.output) flush_out(f);
  f.is_open = false;
  if (!f.in_memory && dos::close(f.handle) != dos::kOk) run_error(f.output ? kWriteError : kReadError, f.name);
  f.handle = -1;
  f.buf.clear();
}

}  // namespace rt
