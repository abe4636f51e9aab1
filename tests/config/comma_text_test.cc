#include "config/comma_text.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitCommaText, Table) {
  const std::pair<std::string, StringList> cases[] = {
      {"alpha, beta gamma", {"alpha", "beta", "gamma"}},
      {"\"Sample Tools\",plain", {"Sample Tools", "plain"}},
      {"\"a, b\" c", {"a, b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},
      {"", {}},
      {"   ", {}},
      {"  a  ", {"a"}},
      {"a , b", {"a", "b"}},
      {"a,  ,b", {"a", "", "b"}},
      {"a\tb", {"a", "b"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"x\"y", {"x", "y"}},      // text after a closing quote starts the next item
      {"\"open, end", {"open, end"}},  // no closing partner: the rest of the text
      {"\"\"", {""}},
      {"\xe5\xe4,\xf6", {"\xe5\xe4", "\xf6"}},
      {"a b,", {"a", "b"}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(SplitCommaText(text), expected) << text;
  }
}

}  // namespace
