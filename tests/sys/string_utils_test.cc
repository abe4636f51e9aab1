#include "sys/string_utils.h"

#include <gtest/gtest.h>

namespace {

struct ReplaceCase {
  const char* text;
  const char* pattern;
  const char* replacement;
  const char* expected;
};

TEST(ReplaceAll, Table) {
  const ReplaceCase cases[] = {
      {"Install %", "%", "Games", "Install Games"},
      {"no marker", "%", "Games", "no marker"},
      {"%%", "%", "ab", "abab"},
      {"a%b", "", "x", "a%b"},
      {"%-%", "%", "1%", "1%-1%"},  // the inserted text is not searched again
      {"aaaa", "aa", "b", "bb"},    // occurrences do not overlap
      {"", "%", "x", ""},
  };
  for (const ReplaceCase& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.expected) << c.text;
  }
}

}  // namespace
