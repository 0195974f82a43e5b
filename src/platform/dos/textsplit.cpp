/*
 * Walks the text once from left to right and collects views between separators.
 */
#include "platform/dos/textsplit.h"

namespace text {

std::vector<std::string_view> split(std::string_view text, std::string_view seps, bool skip_empty) {
  std::vector<std::string_view> parts;
  size_t pos = 0;
  for (;;) {
    size_t next = text.find_first_of(seps, pos);
    if (next == std::string_view::npos) next = text.size();
    if (next > pos || !skip_empty) parts.push_back(text.substr(pos, next - pos));
    // For "a;" pos reaches text.size() first, so another round adds the empty last part.
    if (next == text.size()) return parts;
    pos = next + 1;
  }
}

}  // namespace text
