// The run time's exit chain: procedures that run whenever the program ends,
// by halt, by a return from main, by a run-time error stop, and also when
// it is ended from outside: the window closed, or SIGINT, SIGTERM, SIGHUP.
//
// An end from outside is taken as DOS takes a Ctrl-Break: the program ends
// at its next check (every poll of keyboard, mouse and clock, every drawing
// and console call checks), with its exit chain run. A program that reaches
// no check within two seconds is ended where it stands, after the last-resort
// procedures (which may only make async-signal-safe calls) have run and the
// temporary files it holds have been erased.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// The exit code of a program that a signal ended, as the host's shells
// report it: 128 and the signal's number.
constexpr int kSignalExitBase = 128;
constexpr int signal_exit_code(int sig) { return kSignalExitBase + sig; }

using ExitProc = void (*)();

// Adds a procedure to the chain; the last one added runs first.
void exit_chain_add(ExitProc proc);
// Ends the program with an exit code after running the chain.
[[noreturn]] void halt(int code);
// Runs the chain now and empties it (halt and a return from main do this).
void run_exit_chain();

// Takes SIGINT, SIGTERM and SIGHUP over for the exit chain now, as the first
// exit_chain_add, last_resort_add or held file does, so that a program that
// then handles some of them itself keeps its own handlers when later parts
// of it add to the chain.
void take_end_signals();

// A procedure for the last-resort end: it runs inside a signal handler and
// may only make async-signal-safe calls (tcsetattr, unlink, write).
void last_resort_add(ExitProc proc);

// A temporary file the program holds (a DOS name, resolved now): erased by
// the exit chain and by the last-resort end, unless let go before.
void hold_temp_file(std::string_view dos_name);
// The program erased the file itself, or keeps it.
void release_temp_file(std::string_view dos_name);
// The same for the DOS layer's own temporary files, by their folder (a
// descriptor, copied), name and identity (device and inode): a held file is
// erased only while its name is still that very file, never another that
// took the name. A file belongs to the process that held it: a child
// process, a copy of the program, erases none of its parent's files when it
// ends. Up to 64 files are held at once; beyond that a file is not held
// (answers -1), else the slot to let go of it with.
int hold_file(int dir_fd, const std::string& name, uint64_t dev, uint64_t ino);
void release_file(int slot);

// Asks the program to end: with halt(code) when signal is 0 (the window was
// closed), else with the chain run and then the signal's own end. Callable
// from any thread and from a signal handler.
void request_end(int code, int signal = 0);
// The check: ends the program here when an end was asked for.
void check_end();
// True once an end was asked for (for waits that want to stop early).
bool end_requested();

}  // namespace dos
