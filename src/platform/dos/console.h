// The text console: standard output and input as DOS programs use them.
// Texts are CP437; the host terminal gets UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace con {

void write(std::string_view cp437_text);
void write_line(std::string_view cp437_text);
// Reads one line from standard input (end of input gives an empty line).
std::string read_line();
// Waits until the user presses Enter.
inline void wait_enter() { (void)read_line(); }
// Character 7 on standard output.
void bell();
void flush();

}  // namespace con
