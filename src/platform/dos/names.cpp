#include "platform/dos/names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "platform/dos/cp437.h"

namespace dos::names {

char upcase(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  switch (u) {
    case 0x81:
      return static_cast<char>(0x9A);  // ü
    case 0x82:
      return static_cast<char>(0x90);  // é
    case 0x84:
      return static_cast<char>(0x8E);  // ä
    case 0x86:
      return static_cast<char>(0x8F);  // å
    case 0x87:
      return static_cast<char>(0x80);  // ç
    case 0x91:
      return static_cast<char>(0x92);  // æ
    case 0x94:
      return static_cast<char>(0x99);  // ö
    case 0xA4:
      return static_cast<char>(0xA5);  // ñ
    default:
      return c;
  }
}

std::string upcase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upcase(c);
  return out;
}

bool name_char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x80) return true;
  if (u <= 0x20 || u == 0x7F) return false;
  return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

namespace {

bool part_ok(std::string_view part, size_t max, bool wildcards) {
  if (part.size() > max) return false;
  for (char c : part)
    if (!name_char(c) && !(wildcards && (c == '*' || c == '?'))) return false;
  return true;
}

}  // namespace

bool valid_83(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || !part_ok(base, 8, false)) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view ext = name.substr(dot + 1);
  return !ext.empty() && part_ok(ext, 3, false);
}

bool shorten(std::string_view given, std::string* out, bool wildcards) {
  size_t dot = given.find('.');
  std::string_view base = given.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : given.substr(dot + 1);
  if (base.empty() || !part_ok(base, base.size(), wildcards) || !part_ok(ext, ext.size(), wildcards)) return false;
  std::string r(base.substr(0, 8));
  if (!ext.empty()) r += "." + std::string(ext.substr(0, 3));
  *out = r;
  return true;
}

namespace {

// Alias characters: allowed ones in capitals, blanks and points dropped,
// anything else (a character CP437 lacks came in as '?') as '_'.
std::string alias_chars(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (c == ' ' || c == '.') continue;
    r += name_char(c) ? upcase(c) : '_';
  }
  return r;
}

}  // namespace

namespace {

// FNV-1a over the bytes of the host name, then mixed with the round.
uint64_t name_hash(std::string_view s, int round) {
  uint64_t h = 14695981039346656037ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  h += static_cast<uint64_t>(round) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

const size_t kPrefix = 3, kHash = 4;

}  // namespace

std::string alias(std::string_view host_name, int round) {
  std::string cp = cp437::from_utf8(host_name);
  std::string_view s = cp;
  while (!s.empty() && s.front() == '.') s.remove_prefix(1);
  size_t dot = s.rfind('.');
  std::string base = alias_chars(s.substr(0, dot));
  std::string ext = dot == std::string_view::npos ? std::string() : alias_chars(s.substr(dot + 1));
  if (base.empty()) base = "_";
  if (base.size() > kPrefix) base.resize(kPrefix);
  if (ext.size() > 3) ext.resize(3);
  // Digits and capitals without I, L, O and U, which read as other characters.
  static const char kDigits[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  uint64_t h = name_hash(host_name, round);
  std::string r = base + "~";
  for (size_t i = 0; i < kHash; ++i, h >>= 5) r += kDigits[h & 31];
  if (!ext.empty()) r += "." + ext;
  return r;
}

std::vector<std::string> dos_names(const std::vector<std::string>& host_names) {
  size_t n = host_names.size();
  std::vector<std::string> out(n);
  // Byte order of the host names settles every tie.
  std::vector<uint32_t> order(n);
  for (uint32_t i = 0; i < n; ++i) order[i] = i;
  if (!std::is_sorted(host_names.begin(), host_names.end()))
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return host_names[a] < host_names[b]; });
  std::unordered_set<std::string> taken;
  taken.reserve(n * 2);
  // Real 8.3 names claim theirs first, so that no alias hides one.
  std::vector<uint32_t> pending;
  for (uint32_t i : order) {
    bool ok = false;
    std::string cp = cp437::from_utf8(host_names[i], &ok);
    if (ok && valid_83(cp)) {
      std::string up = upcase(cp);
      if (taken.insert(up).second) {
        out[i] = std::move(up);
        continue;
      }
    }
    pending.push_back(i);
  }
  // Then the aliases, round by round. A folder would need more than a
  // million names of one prefix and extension to run out of rounds; an
  // entry left without a name is not seen.
  for (int round = 0; !pending.empty() && round < 64; ++round) {
    std::vector<uint32_t> lost;
    for (uint32_t i : pending) {
      std::string a = alias(host_names[i], round);
      if (taken.insert(a).second) out[i] = std::move(a);
      else lost.push_back(i);
    }
    pending.swap(lost);
  }
  return out;
}

namespace {

// Eight name and three extension places, as DOS lays a name out.
std::string layout(std::string_view s, bool pattern) {
  std::string r(11, ' ');
  if (s == "." || s == "..") {
    r.replace(0, s.size(), s);
    return r;
  }
  size_t dot = s.find('.');
  std::string_view parts[2] = {s.substr(0, dot),
                               dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1)};
  size_t start[2] = {0, 8}, width[2] = {8, 3};
  for (int p = 0; p < 2; ++p) {
    size_t k = 0;
    for (char c : parts[p]) {
      if (k >= width[p]) break;
      if (pattern && c == '*') {
        while (k < width[p]) r[start[p] + k++] = '?';
        break;
      }
      r[start[p] + k++] = upcase(c);
    }
  }
  return r;
}

}  // namespace

bool match(std::string_view pattern, std::string_view dos_name) {
  std::string p = layout(pattern, true), n = layout(dos_name, false);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

}  // namespace dos::names
