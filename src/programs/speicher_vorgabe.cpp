/*
 * Cuts the previous name at its last separator and first dot, puts the chosen format's extension
 * on, and leaves dialog::pfad to join whatever is not absolute to the start directory.
 */
#include "programs/speicher_vorgabe.h"

#include <algorithm>

#include "filedialog/dialog.h"

namespace speicher {

std::string vorgabe(const std::string& previous, const std::string& start, const std::string& extension) {
  if (previous.empty()) return dialog::pfad(start, "*" + extension);
  const size_t cut = previous.find_last_of("\\:");
  const std::string dir_part = cut == std::string::npos ? "" : previous.substr(0, cut + 1);
  const std::string rest = cut == std::string::npos ? previous : previous.substr(cut + 1);
  // A directory alone: every file of the format there.
  const std::string name_part =
      rest.empty() || rest[0] == '.' ? std::string(1, '*') : rest.substr(0, std::min(rest.find('.'), size_t{8}));
  // A drive without a backslash counts too: C:HAUS.ZEV gives the part "C:", which goes on without
  // the start directory.
  const bool absolute = (dir_part.size() >= 2 && dir_part[1] == ':') || (!dir_part.empty() && dir_part[0] == '\\');
  return absolute ? dir_part + name_part + extension : dialog::pfad(start, dir_part + name_part + extension);
}

}  // namespace speicher
