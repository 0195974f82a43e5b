// DOS file names: 8.3 names, their capitals, the aliases that host names get
// and the wildcard patterns of find first. Pure text functions on CP437.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos::names {

// Capitals as DOS shows them in code page 437: a-z and the small letters
// that have a capital in the code page (ä, ö, ü, é, å, æ, ç, ñ).
char upcase(char c);
std::string upcase(std::string_view s);

// A character DOS allows in a file name (not a blank, not a wildcard, not
// one of " + , . / : ; < = > [ \ ] |, no control character).
bool name_char(char c);

// A valid 8.3 name: 1 to 8 name characters, optionally a point and 1 to 3
// extension characters. Case does not matter.
bool valid_83(std::string_view name);

// A name as DOS takes it from a program: the name part cut to 8 characters
// and the extension to 3 ("speichern.exe" is "speicher.exe"), case kept.
// Answers false for a name DOS refuses (no name part, a second point, a
// character that is not allowed; '*' and '?' only when wildcards is true).
bool shorten(std::string_view given, std::string* out, bool wildcards = false);

// The DOS names of the entries of one folder, given by their host names
// (UTF-8) in sorted order: a valid 8.3 name in capitals when the host name
// is one (and no earlier entry took it), otherwise an alias of up to six
// characters of the name, "~", a number and up to three of the extension.
// The result depends only on the list, so every process agrees on it.
std::vector<std::string> dos_names(const std::vector<std::string>& host_names);

// Find first matching: the pattern and the name laid out as DOS does (eight
// name and three extension places, '*' filling its part with '?'); '?'
// matches any character, also the blank of a shorter name.
bool match(std::string_view pattern, std::string_view dos_name);

}  // namespace dos::names
