// Host services for the suite's host command-line tools: the processor
// count, work done in child processes, Ctrl-C, and the error stream. The
// launcher watches the interrupts too, to end a run that was hung up with
// its clean-up. The process number is the DOS layer's (dos::process_id).
#pragma once

#include <string_view>

namespace sys {

// Processor cores this program may run on (at least 1).
int cpu_count();

// Runs fn(arg) in a child process, a copy of this program as it is now; the
// child ends with fn's answer as exit code, after its exit chain. Answers the
// child's id, 0 when no process could be started. A child whose parent ends
// first (killed) is killed with it. The first start sets SIGCHLD back to its
// default: inherited as ignored, the host would reap the children itself
// and their ends could not be learned.
long task_start(int (*fn)(void*), void* arg);
// The exit code of a child whose end cannot be learned (the host took it
// before it could be waited for): never a real exit code.
constexpr int kTaskLost = -1;
// Waits until a child ends: its id and its exit code (128 + the number of
// the signal that ended it, kTaskLost when its end cannot be learned).
// Answers false when none runs, or when an interrupt (below) arrived while
// waiting.
bool task_wait(long* id, int* exit_code);
// Asks every child still running to end, and waits until they have.
void task_stop_all();

// From now on Ctrl-C, a request to terminate and a hang-up (unless it was
// ignored at the start) are noted instead of ending the program at once
// (the children end as usual), so that it can clean up.
void watch_interrupts();
bool interrupted();

// A line of CP437 text on the error stream, in the terminal's UTF-8.
void error_line(std::string_view cp437_text);

}  // namespace sys
