#include "ui/charclass.h"

namespace charclass {

uint8_t char_code = 0;
bool char_valid = false;
bool char_letter = false;
bool char_numeral = false;

namespace {

// The letters beyond A to Z that German names use: ä Ä ö Ö ü Ü ß.
bool is_letter(uint8_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  switch (c) {
    case 132:
    case 142:
    case 148:
    case 153:
    case 129:
    case 154:
    case 225:
      return true;
    default:
      return false;
  }
}

bool is_other(uint8_t c) {
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '(':
    case ')':
    case '-':
    case '_':
    case '{':
    case '}':
    case '~':
    case '.':
      return true;
    default:
      return false;
  }
}

}  // namespace

void char_class(std::string_view text) {
  char_valid = char_letter = char_numeral = false;
  if (text.empty()) return;
  uint8_t c = static_cast<uint8_t>(text[0]);
  bool letter = is_letter(c), numeral = c >= '0' && c <= '9';
  if (!letter && !numeral && !is_other(c)) return;
  char_code = c;
  char_valid = true;
  char_letter = letter;
  char_numeral = numeral;
}

void charclass_reset() {
  char_code = 0;
  char_valid = char_letter = char_numeral = false;
}

}  // namespace charclass
