// The run time's exit chain: procedures that run whenever the program ends,
// by halt, by a return from main or by a run-time error stop.
#pragma once

namespace dos {

using ExitProc = void (*)();

// Adds a procedure to the chain; the last one added runs first.
void exit_chain_add(ExitProc proc);
// Ends the program with an exit code after running the chain.
[[noreturn]] void halt(int code);
// Runs the chain now and empties it (halt and a return from main do this).
void run_exit_chain();

}  // namespace dos
