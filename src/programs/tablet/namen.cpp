#include "programs/tablet/namen.h"

namespace namen {

namespace {

size_t name_start(std::string_view path) {
  size_t p = path.find_last_of("\\/:");
  return p == std::string_view::npos ? 0 : p + 1;
}

// Upper case as DOS folds names: the ASCII letters and the umlauts.
unsigned char fold(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 132:
      return 142;  // ä
    case 148:
      return 153;  // ö
    case 129:
      return 154;  // ü
    default:
      return c;
  }
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::string name_teil(std::string_view path) {
  std::string_view name = path.substr(name_start(path));
  size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string verzeichnis_teil(std::string_view path) { return std::string(path.substr(0, name_start(path))); }

std::string speich_zeile(std::string_view typed, std::string_view opened) {
  std::string kept = name_teil(opened);
  if (!opened.empty() && !kept.empty() && same_name(typed, kept)) return verzeichnis_teil(opened) + std::string(typed);
  return std::string(typed);
}

bool erlaubt(std::string_view name) { return name != "?"; }

}  // namespace namen
