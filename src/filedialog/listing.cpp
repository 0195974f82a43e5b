#include "filedialog/listing.h"

#include <algorithm>

#include "common/files.h"
#include "common/runtime.h"
#include "common/textfile.h"
#include "platform/dos/dos.h"
#include "ui/drives.h"
#include "ui/listbox.h"

namespace listing {

std::vector<std::string> file_entries;
std::vector<std::string> dir_entries;
std::string program_dir;

namespace {

constexpr char kMarker = '\xDC';

// ä ö ü to Ä Ö Ü, a to z to A to Z; everything else stays.
char upcase(char ch) {
  switch (static_cast<uint8_t>(ch)) {
    case 132:
      return static_cast<char>(142);
    case 148:
      return static_cast<char>(153);
    case 129:
      return static_cast<char>(154);
    default:
      return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
}

std::string_view last_component(std::string_view path) {
  size_t p = path.rfind('\\');
  return p == std::string_view::npos ? path : path.substr(p + 1);
}

bool byte_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
}

// Writes the whole list file in one go; on any failure the file is removed.
int write_list(const std::string& file, const std::string& bytes) {
  dos::Handle h;
  if (int e = dos::create(file, &h)) return e;
  uint32_t written = 0;
  int e = dos::write(h, bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
  if (e == 0 && written != bytes.size()) e = dos::kDiskFull;
  int closed = dos::close(h);
  if (e == 0) e = closed;
  if (e != 0) (void)dos::erase(file);
  return e;
}

}  // namespace

std::string list_file_name(Kind kind) {
  const char* name = kind == Kind::Files ? files::kDatLst : files::kVerzLst;
  std::string file = program_dir;
  if (!file.empty() && file.back() != '\\' && file.back() != '/') file += '\\';
  file += name;
  return file.size() > kMaxPath ? "" : file;
}

int verzles(std::string& start_directory, std::string& program_directory) {
  rt::TextFile f;
  if (int e = rt::text_reset(f, files::kVerzInf)) {
    rt::open_failure_report("Reset von Verz.inf von Datei (verzles) meldet Fehler:", e);
    return e;
  }
  // One character more than a short string shows a line that is too long.
  std::string start = rt::text_readln(f, kMaxPath + 1);
  std::string prog = rt::text_readln(f, kMaxPath + 1);
  rt::text_close(f);
  if (start.size() > kMaxPath || prog.size() > kMaxPath) return kNameTooLong;
  start_directory = start;
  program_directory = prog;
  return 0;
}

int verzliste() {
  dir_entries.clear();
  drives::drive_table();
  for (int n = 0; n < 26; ++n)
    if (drives::drive_letters[n] != drives::kNoDrive)
      dir_entries.push_back(std::string("[") + static_cast<char>(drives::drive_letters[n]) + ":]");
  dos::FindData fd;
  int e = dos::find_first("*.*", dos::kAttrDirectory, &fd);
  while (e == 0 && dir_entries.size() < kMaxDirs) {
    if ((fd.attr & dos::kAttrDirectory) && fd.name != "." && fd.attr != 0x3F) dir_entries.push_back(fd.name);
    e = dos::find_next(&fd);
  }
  sort_entries(dir_entries);
  return listeschreiben(Kind::Directories);
}

std::string file_pattern(std::string_view name, std::string_view directory) {
  std::string pattern(last_component(name));
  for (char& ch : pattern) ch = upcase(ch);
  // The name field held the directory itself, not a file.
  if (pattern == last_component(directory)) pattern = "*.*";
  return pattern;
}

int dateiliste(std::string& name, std::string_view directory) {
  name = file_pattern(name, directory);
  file_entries.clear();
  const uint8_t not_plain = dos::kAttrDirectory | dos::kAttrHidden | dos::kAttrSystem | dos::kAttrVolume;
  // Several patterns divided by ";" (*.PNG;*.JPG) list the files of each;
  // a file that two of them match is listed once.
  std::string_view rest = name;
  const bool several = rest.find(';') != std::string_view::npos;
  while (file_entries.size() < kMaxFiles) {
    const size_t semi = rest.find(';');
    const std::string pattern(rest.substr(0, semi));
    dos::FindData fd;
    int e = pattern.empty() ? dos::kNoMoreFiles : dos::find_first(pattern, 0, &fd);
    while (e == 0 && file_entries.size() < kMaxFiles) {
      if ((fd.attr & not_plain) == 0 &&
          (!several || std::find(file_entries.begin(), file_entries.end(), fd.name) == file_entries.end()))
        file_entries.push_back(fd.name);
      e = dos::find_next(&fd);
    }
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  sort_entries(file_entries);
  return listeschreiben(Kind::Files);
}

int listeschreiben(Kind kind) {
  const std::vector<std::string>& entries = kind == Kind::Files ? file_entries : dir_entries;
  const int list = static_cast<int>(kind);
  listbox::list_pages[list] = 0;
  std::string file = list_file_name(kind);
  if (file.empty()) return kNameTooLong;

  const std::string marker = std::string(1, kMarker) + "\r\n";
  const size_t count = entries.size();
  std::string out;
  int page = 0;
  do {
    ++page;
    out += marker + std::to_string(page) + "\r\n";
    if (kind == Kind::Files && count == 0) {
      out += "[leer]\r\n";
      break;
    }
    for (size_t i = static_cast<size_t>(kPageEntries) * (page - 1);
         i < count && i < static_cast<size_t>(kPageEntries) * page; ++i)
      out += entries[i] + "\r\n";
  } while (static_cast<size_t>(kPageEntries) * page < count);
  // The closing marker and number make the last entry readable.
  out += marker + std::to_string(page + 1) + "\r\n";

  if (int e = write_list(file, out)) return e;
  listbox::list_pages[list] = static_cast<uint8_t>(page);
  return 0;
}

void sort_entries(std::vector<std::string>& entries) {
  // The same order as a selection sort that takes the first smallest entry
  // of each pass (each pass starting from entry k), in n log n.
  std::stable_sort(entries.begin(), entries.end(), byte_less);
}

void listing_reset() {
  file_entries.clear();
  dir_entries.clear();
  program_dir.clear();
}

}  // namespace listing
