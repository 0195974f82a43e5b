// Classifies one character as a letter, a numeral or another character that
// may stand in a DOS file name (code page 437). The file dialog and the file
// copy check and upper-case names character by character with it.
#pragma once

#include <cstdint>
#include <string_view>

namespace charclass {

// Ordinal of the character the last call found in the table; a call that
// finds none leaves it as it was.
extern uint8_t char_code;
// The last classified character may stand in a file name / is a letter / is
// one of the figures 0 to 9.
extern bool char_valid;
extern bool char_letter;
extern bool char_numeral;

// Classifies the first character of text; an empty text classifies nothing.
void char_class(std::string_view text);

// Back to the state at program start; for tests.
void charclass_reset();

}  // namespace charclass
