// Classifies one character as a letter, a numeral or another character that
// may stand in a DOS file name (code page 437). The file dialog and the file
// copy check and upper-case names character by character with it; the name
// checks of the save dialog and of the tracing program's name question are
// built on it.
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

// A file name as the save dialog takes it for a new file: only characters
// char_class finds valid, at most one ".", 1 to 8 characters before it and
// at most 3 after it.
bool name_gueltig(std::string_view name);
// A name without its extension, to which any extension of the suite's
// formats may be appended (the drawing's name of the tracing program): 1
// to 8 characters char_class finds valid, none of them a ".".
bool stamm_gueltig(std::string_view stem);

// Back to the state at program start; for tests.
void charclass_reset();

}  // namespace charclass
