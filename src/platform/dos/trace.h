// The trace of a run: with ZEVANORT_TRACE=FILE every program appends to FILE
// its start, each DOS call it makes (service, arguments, result) and its
// end, one line per event: "<program> <process id> <event>", the program by
// its host name. Several programs of one chain write to the same file: it is
// opened for appending, each line is one write, so that the lines of
// processes running at the same time stay whole. A file that cannot be
// opened is told once on standard error and the program runs untraced.
//
// The lines, in UTF-8 with names and texts quoted:
//   nuvrak 4711 start
//   nuvrak 4711 3Dh open "start.inf" read -> 0 handle 4
//   nuvrak 4711 end 0              (exit code; "end signal 15" when killed)
// Unset, a DOS call costs one test of on().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dos::trace {

extern bool g_on;
// True while a trace file is open.
inline bool on() { return g_on; }

// Appends one event of this program.
void event(std::string_view text);
// A DOS call: "<service> <args> -> <result>" (args may be empty).
void call(std::string_view service, std::string_view args, std::string_view result);

// CP437 text in quotes, as UTF-8; control characters and quotes as \xNN.
std::string text(std::string_view cp437_text);
// A number in hexadecimal with DOS's h: "10h".
std::string hex(unsigned value);

// The end of a program that does not end through exit (the end requested
// by a signal, the last-resort end): "end signal N", or "end N" when sig is
// 0. Async-signal-safe.
void end_now(int code, int sig);

}  // namespace dos::trace
