// 8.3 names, aliases and patterns as pure text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/dos/cp437.h"
#include "platform/dos/names.h"

namespace names = dos::names;

TEST(Names, ValidAndShortened) {
  struct Case {
    const char* given;
    bool valid;
    const char* shortened;  // nullptr: refused
  } cases[] = {
      {"HPGL.TMP", true, "HPGL.TMP"},   {"hpgl.tmp", true, "hpgl.tmp"},
      {"README", true, "README"},       {"speichern.exe", false, "speicher.exe"},
      {"x.html", false, "x.htm"},       {"FOO.", false, "FOO"},
      {".profile", false, nullptr},     {"a.b.c", false, nullptr},
      {"two words", false, nullptr},    {"a+b", false, nullptr},
      {"~$_!{}.@#", true, "~$_!{}.@#"}, {"", false, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names::valid_83(c.given), c.valid) << c.given;
    std::string s;
    bool ok = names::shorten(c.given, &s);
    EXPECT_EQ(ok, c.shortened != nullptr) << c.given;
    if (ok) {
      EXPECT_EQ(s, c.shortened) << c.given;
    }
  }
  std::string s;
  EXPECT_TRUE(names::shorten("*.*", &s, true));
  EXPECT_FALSE(names::shorten("*.*", &s, false));
}

TEST(Names, CapitalsIncludeUmlauts) {
  EXPECT_EQ(names::upcase(T("bücher-äöü.é")), T("BÜCHER-ÄÖÜ.É"));
  EXPECT_EQ(names::upcase(T("ß")), T("ß"));
}

// The DOS name of each host name within a folder of the given names.
std::map<std::string, std::string> names_in(const std::vector<std::string>& host) {
  std::vector<std::string> got = names::dos_names(host);
  std::map<std::string, std::string> r;
  for (size_t i = 0; i < host.size(); ++i) r[host[i]] = got[i];
  return r;
}

TEST(Names, AnAliasDependsOnlyOnItsOwnName) {
  // Fixed values: every process and every build gives a name the same alias.
  std::vector<std::string> host = {
      ".hidden",       "FOO.TXT",          "LON~XK2Q.TXT",     "a.b.c",  "foo.txt",
      "longnamex.txt", "longnamey.txt",    "n\xC3\xA4he.txt",  "readme", "t\xC3\xA4glich-viel.dat",
      "x y.z",         "\xE6\x97\xA5.txt", "drawing-house.zev"};
  std::map<std::string, std::string> want = {
      {".hidden", "HID~3DG4"},
      {"FOO.TXT", "FOO.TXT"},
      {"LON~XK2Q.TXT", "LON~XK2Q.TXT"},  // a real name that an alias would have hit
      {"a.b.c", "AB~V8VC.C"},
      {"foo.txt", "FOO~KMHP.TXT"},                          // FOO.TXT comes first in byte order
      {"longnamex.txt", names::alias("longnamex.txt", 1)},  // its first alias is taken
      {"longnamey.txt", "LON~8M1E.TXT"},
      {"n\xC3\xA4he.txt", T("NÄHE.TXT")},
      {"readme", "README"},
      {"t\xC3\xA4glich-viel.dat", T("TÄG~FYQX.DAT")},
      {"x y.z", "XY~GHKY.Z"},
      {"\xE6\x97\xA5.txt", "_~1QE0.TXT"},
      {"drawing-house.zev", "DRA~Z6YG.ZEV"},
  };
  EXPECT_EQ(names_in(host), want);
  EXPECT_EQ(names::alias("longnamex.txt", 0), "LON~XK2Q.TXT");

  // Similar names come and go: the aliases already there stay.
  std::vector<std::string> more = host;
  for (const char* n : {"drawing-garden.zev", "drawing-house2.zev", "longnamez.txt", "a.b.d", ".hidden2"})
    more.push_back(n);
  std::map<std::string, std::string> with = names_in(more);
  for (const auto& [h, d] : want) EXPECT_EQ(with[h], d) << h;
  EXPECT_EQ(with["drawing-garden.zev"], "DRA~22VH.ZEV");
  // The order the names come in does not matter.
  std::vector<std::string> reversed(more.rbegin(), more.rend());
  EXPECT_EQ(names_in(reversed), with);
}

TEST(Names, TiesGoToTheFirstNameInByteOrder) {
  // Two long names whose first aliases meet, found by trying.
  std::map<std::string, std::string> seen;
  std::string a, b;
  for (int i = 0; a.empty(); ++i) {
    std::string n = "collide-" + std::to_string(i) + ".txt";
    auto [it, fresh] = seen.emplace(names::alias(n, 0), n);
    if (!fresh) a = std::min(it->second, n), b = std::max(it->second, n);
  }
  ASSERT_NE(names::alias(a, 0), names::alias(a, 1));
  std::string other = "collide-other.txt";
  // Alone, each has its first alias; together the later one takes its next.
  EXPECT_EQ(names_in({b, other})[b], names::alias(b, 0));
  std::map<std::string, std::string> both = names_in({a, b, other});
  EXPECT_EQ(both[a], names::alias(a, 0));
  EXPECT_EQ(both[b], names::alias(b, 1));
  EXPECT_EQ(both[other], names::alias(other, 0));
}

TEST(Names, AliasesOfALargeFolderStayShortAndDistinct) {
  // 100,000 long names of one prefix and extension: every alias at most
  // 8.3, no two alike (a listing this large must also come at once).
  std::vector<std::string> host;
  for (int i = 0; i < 100000; ++i) host.push_back("verylongname" + std::to_string(100000 + i) + ".text");
  std::sort(host.begin(), host.end());
  std::vector<std::string> got = names::dos_names(host);
  std::set<std::string> distinct(got.begin(), got.end());
  EXPECT_EQ(distinct.size(), host.size());
  for (const std::string& g : got) {
    ASSERT_TRUE(names::valid_83(g)) << g;
    ASSERT_EQ(g.substr(0, 4), "VER~") << g;
    ASSERT_EQ(g.substr(8), ".TEX") << g;
  }
}

TEST(Names, PatternsMatchAsDosLaysThemOut) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "HPGL.TMP", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "README", true},
      {"*", "HPGL.TMP", false},
      {"*.TMP", "hpgl.tmp", true},
      {"*.TMP", "HPGL.TM", false},
      {"H*.T*", "HPGL.TMP", true},
      {"HP*L.TMP", "HPXX.TMP", true},  // text after '*' is ignored, as DOS does
      {"FILE?.TXT", "FILE.TXT", true},
      {"FILE?.TXT", "FILE1.TXT", true},
      {"FILE?.TXT", "FILE12.TXT", false},
      {"????????.???", "A", true},
      {"VERKNUPF.RZB", "VERKNUPF.RZB", true},
      {"verknupf.rzb", "VERKNUPF.RZB", true},
      {"VERKNUPF.RZB", "VERKNUPF.RZ", false},
      {"*.", "README", true},
      {"*.", "A.B", false},
  };
  for (const Case& c : cases) EXPECT_EQ(names::match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}
