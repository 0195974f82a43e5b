// What the fuzz targets share: a working folder of their own, where an input
// is written as the file the real reader opens, and the screen toolkit on
// the headless screen with keys, mouse and clock given by the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Makes a fresh folder below $TMPDIR (or /tmp) the working directory, and
// sends standard output, where the programs write their messages, to
// /dev/null. Answers the folder's host path.
const std::string& enter_work_dir();
// The DOS layer's exit chain takes SIGALRM, SIGINT, SIGTERM and SIGHUP when
// it is first used, and its alarm would end the run where the fuzzer's
// alarm (its time limit per input) should fire. Called at the start of each
// input: the first call lets the DOS layer take them and then gives the
// fuzzer's handlers back.
void keep_fuzzer_signals();
// Writes bytes as a file of the working directory (a host name).
void put_file(const std::string& name, const uint8_t* data, size_t size);
void put_file(const std::string& name, const std::string& bytes);

// Starts graphics on the headless screen (once) with the keys, mouse and
// clock of this module in place of the script's.
void start_screen();
// Fills the screen with stripes of every colour, so that a restore that puts
// back the wrong pixels shows.
void paint_pattern();
// The keys that key_pressed and read_key give; when they are used up,
// read_key answers Esc, so that every wait for a key ends.
void feed_keys(const std::vector<uint8_t>& keys);
// The mouse states that driver function 3 gives, one per read; then the
// pointer rests where the last one left it, no button down.
struct MouseState {
  int x = 0, y = 0, buttons = 0;
};
void feed_mouse(const std::vector<MouseState>& states);

// Splits at a separator; always answers at least `parts` pieces (empty ones
// for what is missing).
std::vector<std::string> split(const uint8_t* data, size_t size, const std::string& sep, size_t parts);

// Sends standard error to /dev/null (on) or back (off): for readers whose
// messages about bad input would drown the fuzzer's own output. Sanitizer
// reports and fail() still reach the real standard error.
void hush_stderr(bool on);

// Stops the run with a message on standard error: the input broke a rule
// that the reader promises.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzz
