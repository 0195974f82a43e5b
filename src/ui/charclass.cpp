/*
 * Tests characters against fixed sets of code page 437 codes and leaves the outcome in four shared
 * variables. The name checks run a name through the same classifier until a character fails, and
 * add length and dot rules. They overwrite the shared state, so read it before checking a name.
 */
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

namespace {

// True for an empty text, so both callers test for emptiness themselves.
bool alle_gueltig(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char_class(text.substr(i));
    if (!char_valid) return false;
  }
  return true;
}

}  // namespace

bool name_gueltig(std::string_view name) {
  if (!alle_gueltig(name)) return false;
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return !name.empty() && name.size() <= 8;
  if (name.find('.', dot + 1) != std::string_view::npos) return false;
  // For "AB.TXT" dot is 2 and 6 - 2 - 1 = 3 characters follow, which passes; "AB." passes with
  // none, ".TXT" fails as dot is 0.
  return dot >= 1 && dot <= 8 && name.size() - dot - 1 <= 3;
}

bool stamm_gueltig(std::string_view stem) {
  // The dot needs its own test because is_other accepts it.
  return !stem.empty() && stem.size() <= 8 && stem.find('.') == std::string_view::npos && alle_gueltig(stem);
}

void charclass_reset() {
  char_code = 0;
  char_valid = char_letter = char_numeral = false;
}

}  // namespace charclass
