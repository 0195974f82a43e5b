// Splitting at separator characters, with and without the empty parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/textsplit.h"

// Runs a table of texts through the splitter twice, once keeping empty parts and once skipping
// them, and compares each result with the list expected for that mode.
TEST(Split, PartsWithAndWithoutEmptyOnes) {
  using Parts = std::vector<std::string>;
  struct Case {
    std::string text, seps;
    // Kept in full, a text with n separator characters gives n + 1 parts: ";a;" gives "", "a", "",
    // and the empty text still gives one empty part.
    Parts all, non_empty;
  } cases[] = {
      {"", ";", {""}, {}},
      {"a", ";", {"a"}, {"a"}},
      {"a;b", ";", {"a", "b"}, {"a", "b"}},
      {"a;;b", ";", {"a", "", "b"}, {"a", "b"}},
      {";a;", ";", {"", "a", ""}, {"a"}},
      {";", ";", {"", ""}, {}},
      {"C:\\dir/sub\\", "\\/", {"C:", "dir", "sub", ""}, {"C:", "dir", "sub"}},
      {"  run \t -x  ", " \t", {"", "", "run", "", "", "-x", "", ""}, {"run", "-x"}},
      {"no separator here", ",", {"no separator here"}, {"no separator here"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    for (bool skip : {false, true}) {
      Parts got;
      for (std::string_view p : text::split(c.text, c.seps, skip)) got.emplace_back(p);
      EXPECT_EQ(got, skip ? c.non_empty : c.all) << (skip ? "skipping empty parts" : "all parts");
    }
  }
}
