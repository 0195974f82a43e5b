// Helpers for the toolkit tests: graphics in this process on the headless
// screen, keys fed straight to the keyboard, the recorded drawing
// operations, and pixel comparison of PNG screenshots with golden files.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "support/progtest.h"

namespace uitest {

// Starts the toolkit on the headless screen in a mode ("vga", "ega", "cga")
// with every toolkit module reset.
void start_headless(const char* mode = "vga");

// Keys for the keyboard of this process: key_pressed answers true while any
// are queued. Replaces the backend's keys until the next start_headless.
void feed_keys(const std::vector<uint8_t>& keys);

// The lines of the box text read last (boxen::box_text), from the first.
std::vector<std::string> box_lines();

// The recorded operations of one name.
std::vector<graph::Op> ops(const std::string& name);

// Pixels of a PNG as RGB triples; false when it cannot be read.
struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
};
bool read_png(const std::string& path, Image* img);

// Compares a new screenshot with the golden file of that name in
// tests/<folder>/golden/; with ZEV_UPDATE_GOLDEN=1 the golden is replaced.
// Answers an empty string when they match, else what differs.
std::string compare_golden(const std::string& shot, const std::string& folder, const std::string& golden_name);

// Runs a driver program (uidrive) in dir with args under a headless
// script, each command followed by pause_ms of nothing, a user's pace.
zevtest::RunResult drive(const std::string& program, const zevtest::TempDir& dir, const std::vector<std::string>& args,
                         const std::string& script, int pause_ms);

}  // namespace uitest
