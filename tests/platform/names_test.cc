#include "platform/names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Names, CaseIsIgnoredForAsciiLettersOnly) {
  const struct {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"Uninstall", "uNINSTALL", true},
      {"", "", true},
      {"abc", "abcd", false},
      // Bytes of the ANSI code page above 127 keep their case: Windows
      // itself folds them by code page, which a byte rule must not guess.
      {"\xC4pfel", "\xE4pfel", false},
      // '@' and '`' lie next to 'A' and 'a'; '[' and '{' next to 'Z' and 'z'.
      {"@[", "`{", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
  EXPECT_EQ(AsciiLower("Setup.EXE \xC4Z"), "setup.exe \xC4z");
}

TEST(Names, TrailingSeparatorsGoButARootStays) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\Program Files\\App\\", "C:\\Program Files\\App"},
      {"C:\\App\\/\\", "C:\\App"},
      {"C:\\", "C:"},
      {"\\", "\\"},
      {"\\\\\\", "\\"},
      {"/", "/"},
      {"", ""},
      {"App", "App"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutTrailingSeparators(c.path), c.expected) << c.path;
}

TEST(Names, PathKeysMatchWhereWindowsFindsOneFile) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"C:\\App\\Read Me.TXT", "c:/app/read me.txt", true},
      {"docs\\Guide.txt", "DOCS/guide.TXT", true},
      {"a\\b", "a\\b\\", false},
      {"\xC4pfel", "\xE4pfel", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathKey(c.a) == PathKey(c.b), c.same) << c.a << " / " << c.b;
  }
  EXPECT_EQ(PathKey("C:/Setup\\X"), "c:\\setup\\x");
}

}  // namespace
