// The DOS calls of dos.h: each runs the call of the DOS layer (calls.h) and,
// while ZEVANORT_TRACE is set, writes its line to the trace: the service, the
// arguments, the answer and what the call gave back.
#include "platform/dos/dos.h"

#include "platform/dos/calls.h"
#include "platform/dos/trace.h"

namespace dos {
namespace {

using trace::hex;
using trace::text;

// Widening to long makes a uint8_t print as digits and keeps the sign of answers such as -1.
std::string num(long v) { return std::to_string(v); }
std::string handle(Handle h) { return "handle " + num(h); }
// The number stays as the caller gave it: 0 is the current drive and 1 is A. Drives counted from 0
// = A go through num instead.
std::string drive(uint8_t d) { return "drive " + num(d); }
// The answer, and after a success what came with it.
std::string answer(int e, const std::string& out) { return e || out.empty() ? num(e) : num(e) + " " + out; }

// A value other than Read or Write reads as "readwrite".
const char* mode_name(OpenMode m) {
  return m == OpenMode::Read ? "read" : m == OpenMode::Write ? "write" : "readwrite";
}

}  // namespace

// The calls:: prefix matters in all these wrappers: a plain open here would call itself.
int open(std::string_view name, OpenMode mode, Handle* h) {
  // The call runs first because its answer is part of the line. The texts are built only while
  // tracing is on.
  int e = calls::open(name, mode, h);
  // A failed open leaves *h unset, so the handle is read only after a success: handle 5 gives "0
  // handle 5", a missing file just "2".
  if (trace::on()) trace::call("3Dh open", text(name) + " " + mode_name(mode), answer(e, e ? "" : handle(*h)));
  return e;
}

int create(std::string_view name, Handle* h) {
  int e = calls::create(name, h);
  if (trace::on()) trace::call("3Ch create", text(name), answer(e, e ? "" : handle(*h)));
  return e;
}

int read(Handle h, void* buf, uint32_t n, uint32_t* got) {
  int e = calls::read(h, buf, n, got);
  // The count is read before answer looks at e, so got must not be null; after an error the text
  // is dropped.
  if (trace::on()) trace::call("3Fh read", handle(h) + " bytes " + num(n), answer(e, "got " + num(*got)));
  return e;
}

// A full disk shows in the count, not in the error: 512 bytes written at the end of a file with
// 100 bytes free give "0 written 100".
int write(Handle h, const void* buf, uint32_t n, uint32_t* written) {
  int e = calls::write(h, buf, n, written);
  if (trace::on()) trace::call("40h write", handle(h) + " bytes " + num(n), answer(e, "written " + num(*written)));
  return e;
}

int truncate(Handle h) {
  int e = calls::truncate(h);
  if (trace::on()) trace::call("40h truncate", handle(h), num(e));
  return e;
}

int lock(Handle h) {
  int e = calls::lock(h);
  if (trace::on()) trace::call("5Ch lock", handle(h), num(e));
  return e;
}

// The handle leaves the table of open ones before the host closes it, so closing it twice answers
// 6 the second time.
int close(Handle h) {
  int e = calls::close(h);
  if (trace::on()) trace::call("3Eh close", handle(h), num(e));
  return e;
}

// new_pos may be null when the caller does not need the position; a success then logs only "0".
int seek(Handle h, int32_t offset, int whence, int32_t* new_pos) {
  int e = calls::seek(h, offset, whence, new_pos);
  if (trace::on())
    trace::call("42h seek", handle(h) + " offset " + num(offset) + " from " + num(whence),
                answer(e, new_pos ? "at " + num(*new_pos) : ""));
  return e;
}

// The length is capped, so a file of 3 GB is logged as 2147483647.
int file_length(Handle h, int32_t* length) {
  int e = calls::file_length(h, length);
  if (trace::on()) trace::call("42h file_length", handle(h), answer(e, e ? "" : "length " + num(*length)));
  return e;
}

int erase(std::string_view name) {
  int e = calls::erase(name);
  if (trace::on()) trace::call("41h erase", text(name), num(e));
  return e;
}

// The source is checked before the target, so when both names are bad the answer is the source's.
int replace(std::string_view from, std::string_view to) {
  int e = calls::replace(from, to);
  if (trace::on()) trace::call("56h replace", text(from) + " " + text(to), num(e));
  return e;
}

int make_dir(std::string_view path) {
  int e = calls::make_dir(path);
  if (trace::on()) trace::call("39h make_dir", text(path), num(e));
  return e;
}

int get_attributes(std::string_view name, uint8_t* attr) {
  int e = calls::get_attributes(name, attr);
  // *attr is set only on success; a read-only file gives 21h, archive (20h) plus read-only (01h).
  if (trace::on()) trace::call("4300h get_attributes", text(name), answer(e, e ? "" : "attr " + hex(*attr)));
  return e;
}

int truename(std::string_view path, std::string* full) {
  int e = calls::truename(path, full);
  if (trace::on()) trace::call("60h truename", text(path), answer(e, e ? "" : text(*full)));
  return e;
}

long process_id() {
  long id = calls::process_id();
  if (trace::on()) trace::call("process_id", "", num(id));
  return id;
}

bool process_running(long id) {
  bool running = calls::process_running(id);
  if (trace::on()) trace::call("process_running", num(id), running ? "yes" : "no");
  return running;
}

int get_device_info(Handle h, uint16_t* info) {
  int e = calls::get_device_info(h, info);
  if (trace::on()) trace::call("4400h get_device_info", handle(h), answer(e, e ? "" : "info " + hex(*info)));
  return e;
}

// Any info is accepted for a valid handle but not kept: get_device_info still gives 0 afterwards.
int set_device_info(Handle h, uint16_t info) {
  int e = calls::set_device_info(h, info);
  if (trace::on()) trace::call("4401h set_device_info", handle(h) + " info " + hex(info), num(e));
  return e;
}

// Counts from 0 = A, so C is logged as 2, while get_current_dir and the disk calls log the same
// drive as "drive 3".
uint8_t current_drive() {
  uint8_t d = calls::current_drive();
  if (trace::on()) trace::call("19h current_drive", "", num(d));
  return d;
}

int select_drive(uint8_t d) {
  int e = calls::select_drive(d);
  if (trace::on()) trace::call("0Eh select_drive", num(d), num(e));
  return e;
}

int get_current_dir(uint8_t d, std::string* path) {
  int e = calls::get_current_dir(d, path);
  if (trace::on()) trace::call("47h get_current_dir", drive(d), answer(e, e ? "" : text(*path)));
  return e;
}

std::string current_dir() {
  std::string dir = calls::current_dir();
  if (trace::on()) trace::call("current_dir", "", text(dir));
  return dir;
}

int change_dir(std::string_view path) {
  int e = calls::change_dir(path);
  if (trace::on()) trace::call("3Bh change_dir", text(path), num(e));
  return e;
}

// There is no error code here: -1 in the answer is a drive that does not exist.
int32_t disk_free(uint8_t d) {
  int32_t bytes = calls::disk_free(d);
  if (trace::on()) trace::call("36h disk_free", drive(d), num(bytes));
  return bytes;
}

int32_t disk_size(uint8_t d) {
  int32_t bytes = calls::disk_size(d);
  if (trace::on()) trace::call("36h disk_size", drive(d), num(bytes));
  return bytes;
}

// The first match is fetched by calls::find_next, not by the wrapper below, so a search starts
// with a single 4Eh line and no 4Fh line beside it.
int find_first(std::string_view pattern, uint8_t attr, FindData* data) {
  int e = calls::find_first(pattern, attr, data);
  if (trace::on()) trace::call("4Eh find_first", text(pattern) + " attr " + hex(attr), answer(e, text(data->name)));
  return e;
}

int find_next(FindData* data) {
  int e = calls::find_next(data);
  // At the end of a search data->name still holds the last entry; answer leaves it out, so the
  // line shows only "18".
  if (trace::on()) trace::call("4Fh find_next", "", answer(e, text(data->name)));
  return e;
}

std::string get_env(std::string_view name) {
  std::string value = calls::get_env(name);
  if (trace::on()) trace::call("get_env", text(name), text(value));
  return value;
}

// The line is written after the program has ended, and e tells only whether it could start; its
// exit code comes from last_exit_code.
int exec(std::string_view program, std::string_view command_line) {
  int e = calls::exec(program, command_line);
  if (trace::on()) trace::call("4B00h exec", text(program) + " " + text(command_line), num(e));
  return e;
}

int last_exit_code() {
  int code = calls::last_exit_code();
  if (trace::on()) trace::call("4Dh last_exit_code", "", num(code));
  return code;
}

// Writes no trace line, unlike the calls above.
void reset() { calls::reset(); }

}  // namespace dos
