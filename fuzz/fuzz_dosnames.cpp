// DOS file names: the 8.3 check, the shortening of a name a program gives,
// the aliases of host names and the wildcard match of find first. The input
// is a folder's host names, one a line (any bytes, as a host file system
// allows). What must hold for every folder:
// - every DOS name given is a valid 8.3 name in capitals, and no two entries
//   of the folder share one;
// - an entry whose host name is a valid 8.3 name is seen as itself unless an
//   entry of the same name in other case comes first;
// - a shortened name is a valid 8.3 name (wildcards aside) and shortening it
//   again changes nothing;
// - "*.*" matches every DOS name, and every name matches itself in any case.
#include <set>

#include "platform/dos/cp437.h"
#include "platform/dos/names.h"
#include "support.h"

namespace names = dos::names;

namespace {

void check_shorten(const std::string& given) {
  for (bool wild : {false, true}) {
    std::string s;
    if (!names::shorten(given, &s, wild)) continue;
    std::string twice;
    if (!names::shorten(s, &twice, wild) || twice != s) fuzz::fail("shortening \"" + s + "\" again changes it");
    if (s.find_first_of("*?") == std::string::npos && !names::valid_83(s))
      fuzz::fail("\"" + given + "\" shortened to invalid \"" + s + "\"");
  }
  if (names::valid_83(given)) {
    std::string s;
    if (!names::shorten(given, &s) || s != given) fuzz::fail("valid 8.3 name \"" + given + "\" changed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> host;
  std::string all(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  while (pos <= all.size() && host.size() < 300) {
    size_t nl = all.find('\n', pos);
    if (nl == std::string::npos) nl = all.size();
    std::string n = all.substr(pos, nl - pos);
    // A host folder holds each name once, never "", "." or "..", and no '/'.
    if (!n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos && n.find('\0') == std::string::npos)
      host.push_back(n);
    pos = nl + 1;
  }
  std::set<std::string> unique(host.begin(), host.end());
  host.assign(unique.begin(), unique.end());
  std::vector<std::string> dos = names::dos_names(host);
  if (dos.size() != host.size()) fuzz::fail("dos_names lost entries");

  std::set<std::string> seen;
  for (size_t i = 0; i < host.size(); ++i) {
    const std::string& d = dos[i];
    if (d.empty()) continue;  // out of aliases: not seen
    if (!names::valid_83(d) || names::upcase(d) != d) fuzz::fail("DOS name \"" + d + "\" is no 8.3 name in capitals");
    if (!seen.insert(d).second) fuzz::fail("two entries named \"" + d + "\"");
    if (!names::match("*.*", d) || !names::match(d, d)) fuzz::fail("\"" + d + "\" does not match");
    bool exact = false;
    std::string cp = cp437::from_utf8(host[i], &exact);
    if (exact && names::valid_83(cp)) {
      // Seen as itself, unless another spelling of the same name holds it.
      bool rival = false;
      for (size_t j = 0; j < host.size() && !rival; ++j) {
        bool ok = false;
        std::string other = cp437::from_utf8(host[j], &ok);
        rival = j != i && ok && names::upcase(other) == names::upcase(cp);
      }
      if (!rival && d != names::upcase(cp)) fuzz::fail("8.3 name \"" + host[i] + "\" seen as \"" + d + "\"");
    }
    for (int round = 0; round < 2; ++round) {
      std::string a = names::alias(host[i], round);
      if (!names::valid_83(a)) fuzz::fail("alias \"" + a + "\" is no 8.3 name");
    }
    check_shorten(cp);
  }
  // Wildcard patterns out of the same names.
  for (size_t i = 0; i + 1 < host.size() && i < 20; ++i) names::match(cp437::from_utf8(host[i]), dos[i + 1]);
  return 0;
}
