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
// (UTF-8, in any order; the answer is in the same order):
// - a host name that is a valid 8.3 name (in CP437) is seen as itself in
//   capitals;
// - any other name gets an alias made of its own long name only: up to three
//   characters of its name part, "~", four characters (digits and capitals
//   but I, L, O, U) of a hash of the whole host name, and up to three characters of its last extension:
//   drawing-house.zev is DRA~Z6YG.ZEV. Adding or removing other entries never
//   moves it, and every process gives it the same alias.
// Ties, where two entries claim the same DOS name:
// - real 8.3 names come first: an alias never hides one;
// - of several entries claiming one name (FOO.TXT beside foo.txt, or two
//   long names whose hashes meet), the first in the byte order of the host
//   names keeps it; each other one takes its next alias, the same prefix and
//   extension with the hash of the name taken once more, in rounds, the
//   first in byte order again winning a name that is claimed twice.
// So an entry's DOS name changes only when another entry comes to claim the
// same name before it.
std::vector<std::string> dos_names(const std::vector<std::string>& host_names);

// The alias of a long host name in a given round (0 first; see dos_names).
std::string alias(std::string_view host_name, int round);

// Find first matching: the pattern and the name laid out as DOS does (eight
// name and three extension places, '*' filling its part with '?'); '?'
// matches any character, also the blank of a shorter name.
bool match(std::string_view pattern, std::string_view dos_name);

}  // namespace dos::names
