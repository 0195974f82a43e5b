#include "programs/tablet/namen.h"

#include "ui/charclass.h"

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

namespace {

// Every character one that char_class allows in a file name.
bool zeichen_gueltig(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    charclass::char_class(s.substr(i, 1));
    if (!charclass::char_valid) return false;
  }
  return true;
}

// A DOS name as the save dialog checks a new one: 1 to 8 characters, then
// at most one "." with at most 3 characters after it.
bool name_83(std::string_view n) {
  if (n.empty() || !zeichen_gueltig(n)) return false;
  const size_t dot = n.find('.');
  if (dot == std::string_view::npos) return n.size() <= 8;
  if (n.find('.', dot + 1) != std::string_view::npos) return false;
  return dot >= 1 && dot <= 8 && n.size() - dot - 1 <= 3;
}

}  // namespace

bool erlaubt(std::string_view name) {
  if (name.empty()) return true;
  const size_t start = name_start(name);
  std::string_view ordner = name.substr(0, start), datei = name.substr(start);
  if (!name_83(datei)) return false;
  // The folder in front: a drive letter and colon, a "" for the root,
  // then names of folders (or "." and "..") each closed by a "".
  if (ordner.size() >= 2 && ordner[1] == ':') {
    const char d = ordner[0];
    if (!((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z'))) return false;
    ordner.remove_prefix(2);
  }
  if (!ordner.empty() && (ordner[0] == '\\' || ordner[0] == '/')) ordner.remove_prefix(1);
  while (!ordner.empty()) {
    const size_t end = ordner.find_first_of("\\/");
    if (end == std::string_view::npos) return false;  // a ":" in the middle
    const std::string_view teil = ordner.substr(0, end);
    if (teil != "." && teil != ".." && !name_83(teil)) return false;
    ordner.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace namen
