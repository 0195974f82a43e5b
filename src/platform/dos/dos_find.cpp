// Find first / find next: INT 21h 4Eh / 4Fh on host folders.
#include <climits>
#include <map>
#include <vector>

#include "platform/dos/calls.h"
#include "platform/dos/dos.h"
#include "platform/dos/mounts.h"
#include "platform/dos/names.h"

namespace dos::calls {
namespace {

struct Search {
  std::vector<FindData> items;
  size_t next = 0;
};
std::map<int, Search> g_searches;
int g_next_id = 1;
const size_t kMaxSearches = 64;  // searches left unfinished are dropped, oldest first

uint8_t attributes(const host::Entry& e, const std::string& host_name) {
  uint8_t a = 0;
  if (e.is_dir) a |= kAttrDirectory;
  else if (e.is_file) a |= kAttrArchive;
  else a |= kAttrSystem;  // devices, sockets, broken links: nothing a program should open
  if (!host_name.empty() && host_name[0] == '.') a |= kAttrHidden;
  if (e.read_only && !e.is_dir) a |= kAttrReadOnly;
  return a;
}

// Hidden, system and directory entries come only when the mask asks for
// them; read-only and archive entries always come, as DOS has it.
bool wanted(uint8_t attr, uint8_t mask) { return (attr & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~mask) == 0; }

}  // namespace

// 4Eh: the whole folder is read at once, "." and ".." first (not in a root),
// then the entries in the order of their host names, so that a search gives
// the same order every time. A mask of the volume label alone finds nothing:
// host drives have no label. A folder that does not exist answers 3.
int find_first(std::string_view pattern, uint8_t attr, FindData* data) {
  if (data->search_id >= 0) g_searches.erase(data->search_id);
  data->search_id = -1;
  mounts::Path p;
  if (int e = mounts::resolve(pattern, &p, true)) return e == kInvalidDrive ? kPathNotFound : e;
  if (!p.has_last || !p.last_valid || attr == kAttrVolume) return kNoMoreFiles;
  mounts::Listing l;
  if (!mounts::list(p.drive, p.folder, &l)) return kPathNotFound;
  Search s;
  auto add = [&](const std::string& name, uint8_t a, uint64_t size) {
    if (!wanted(a, attr) || !names::match(p.last, name)) return;
    FindData f;
    f.name = name;
    f.attr = a;
    f.size = size > INT32_MAX ? INT32_MAX : static_cast<uint32_t>(size);
    s.items.push_back(f);
  };
  if (!p.dir.empty()) {
    add(".", kAttrDirectory, 0);
    add("..", kAttrDirectory, 0);
  }
  for (size_t i = 0; i < l.entries.size(); ++i)
    add(l.dos[i], attributes(l.entries[i], l.entries[i].name), l.entries[i].size);
  if (s.items.empty()) return kNoMoreFiles;
  while (g_searches.size() >= kMaxSearches) g_searches.erase(g_searches.begin());
  int id = g_next_id++;
  g_searches[id] = std::move(s);
  data->search_id = id;
  return calls::find_next(data);
}

// 4Fh: the next entry of the search that find_first began with this data.
int find_next(FindData* data) {
  auto it = g_searches.find(data->search_id);
  if (it == g_searches.end()) return kNoMoreFiles;
  Search& s = it->second;
  if (s.next >= s.items.size()) {
    g_searches.erase(it);
    data->search_id = -1;
    return kNoMoreFiles;
  }
  int id = data->search_id;
  *data = s.items[s.next++];
  data->search_id = id;
  return kOk;
}

void find_reset() {
  g_searches.clear();
  g_next_id = 1;
}

}  // namespace dos::calls
