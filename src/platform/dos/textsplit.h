// Splitting a text at separator characters: the lists of settings (PATH,
// ZEVANORT_DRIVES), the components of paths, a command line's words and
// zevconv's list of formats.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

// The parts of text between the characters of seps, in order: n separators
// give n + 1 parts, empty ones included ("a;;b" gives "a", "", "b"; "" gives
// one empty part), unless skip_empty leaves the empty ones out (then runs of
// separators count as one, and "" gives none). The parts point into text.
std::vector<std::string_view> split(std::string_view text, std::string_view seps, bool skip_empty = false);
// Parts of a temporary would point into nothing.
std::vector<std::string_view> split(std::string&& text, std::string_view seps, bool skip_empty = false) = delete;

}  // namespace text
