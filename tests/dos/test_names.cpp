// 8.3 names, aliases and patterns as pure text.
#include <gtest/gtest.h>

#include "platform/dos/cp437.h"
#include "platform/dos/names.h"

namespace names = dos::names;

TEST(Names, ValidAndShortened) {
  struct Case {
    const char* given;
    bool valid;
    const char* shortened;  // nullptr: refused
  } cases[] = {
      {"HPGL.TMP", true, "HPGL.TMP"},
      {"hpgl.tmp", true, "hpgl.tmp"},
      {"README", true, "README"},
      {"speichern.exe", false, "speicher.exe"},
      {"x.html", false, "x.htm"},
      {"FOO.", false, "FOO"},
      {".profile", false, nullptr},
      {"a.b.c", false, nullptr},
      {"two words", false, nullptr},
      {"a+b", false, nullptr},
      {"~$_!{}.@#", true, "~$_!{}.@#"},
      {"", false, nullptr},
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

TEST(Names, AliasesDependOnlyOnTheSortedListing) {
  // Host names in sorted order, as a folder listing gives them.
  std::vector<std::string> host = {
      ".hidden",           "FOO.TXT",        "LONGNA~1.TXT",    "a.b.c",   "foo.txt",
      "longnamex.txt",     "longnamey.txt",  "n\xC3\xA4he.txt", "readme",  "t\xC3\xA4glich-viel.dat",
      "x y.z",             "\xE6\x97\xA5.txt"};
  std::vector<std::string> want = {
      "HIDDEN~1",     "FOO.TXT",  "LONGNA~1.TXT", "AB~1.C",       "FOO~1.TXT", "LONGNA~2.TXT",
      "LONGNA~3.TXT", T("NÄHE.TXT"), "README",    T("TÄGLIC~1.DAT"), "XY~1.Z",    "_~1.TXT"};
  EXPECT_EQ(names::dos_names(host), want);
  EXPECT_EQ(names::dos_names(host), names::dos_names(host));

  // Ten and more of a kind keep the alias at eight characters.
  std::vector<std::string> many;
  for (int i = 0; i < 12; ++i) many.push_back("verylongname" + std::to_string(100 + i) + ".text");
  std::vector<std::string> got = names::dos_names(many);
  EXPECT_EQ(got[0], "VERYLO~1.TEX");
  EXPECT_EQ(got[9], "VERYL~10.TEX");
  EXPECT_EQ(got[11], "VERYL~12.TEX");
}

TEST(Names, PatternsMatchAsDosLaysThemOut) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},      {"*.*", "HPGL.TMP", true},   {"*.*", ".", true},
      {"*.*", "..", true},          {"*", "README", true},       {"*", "HPGL.TMP", false},
      {"*.TMP", "hpgl.tmp", true},  {"*.TMP", "HPGL.TM", false}, {"H*.T*", "HPGL.TMP", true},
      {"HP*L.TMP", "HPXX.TMP", true},  // text after '*' is ignored, as DOS does
      {"FILE?.TXT", "FILE.TXT", true},
      {"FILE?.TXT", "FILE1.TXT", true}, {"FILE?.TXT", "FILE12.TXT", false},
      {"????????.???", "A", true},   {"VERKNUPF.RZB", "VERKNUPF.RZB", true},
      {"verknupf.rzb", "VERKNUPF.RZB", true}, {"VERKNUPF.RZB", "VERKNUPF.RZ", false},
      {"*.", "README", true},       {"*.", "A.B", false},
  };
  for (const Case& c : cases) EXPECT_EQ(names::match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}
