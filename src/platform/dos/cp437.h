// Code page 437, the suite's text encoding, and its conversion to and from
// UTF-8, the host's. All conversions of the suite go through here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// Unicode code point of a CP437 byte. Bytes below 80h map to themselves.
uint32_t to_unicode(uint8_t c);
// CP437 byte of a code point; answers false when CP437 has no such character.
bool from_unicode(uint32_t cp, uint8_t* c);

std::string to_utf8(std::string_view cp437_text);
// Characters CP437 lacks become '?'; *lossless (if given) tells whether any did.
std::string from_utf8(std::string_view utf8_text, bool* lossless = nullptr);

}  // namespace cp437

// A UTF-8 source literal as CP437 text: T("Öffnen").
inline std::string T(std::string_view utf8) { return cp437::from_utf8(utf8); }
