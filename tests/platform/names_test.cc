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

TEST(Names, WhatWindowsCannotHoldAsAName) {
  const struct {
    const char* name;
    bool holdable;
  } cases[] = {
      {"readme.txt", true},   {"con", false},
      {"CON", false},         {"aux", false},
      {"Nul", false},         {"prn", false},
      {"nul.txt", false},     {"NUL.tar.gz", false},
      {"nul .txt", false},  // blanks before the extension are dropped
      {"aux ", false},        {"nul.", false},
      {"COM1", false},        {"com0", false},
      {"lpt9.log", false},    {"LPT1", false},
      {"com10", true},        {"lpt", true},
      {"com", true},          {"console", true},
      {"nullable.txt", true}, {"a.nul", true},  // only the part before the first dot counts
      {" nul", true},         {"auxiliary", true},
      {"a<b", false},         {"a>b", false},
      {"say \"hi\"", false},  {"a|b", false},
      {"what?", false},       {"*.txt", false},
      {"x y.z", true},        {"\xE5\xE4\xF6", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnholdableNameReason(c.name).empty(), c.holdable)
        << c.name << ": " << UnholdableNameReason(c.name);
  }
  EXPECT_EQ(UnholdableNameReason("Nul.txt"), "\"Nul.txt\" is a reserved device name of Windows");
  EXPECT_EQ(UnholdableNameReason("a|b"), "it contains '|', which Windows does not allow in names");
}

TEST(Names, WindowsNamesCompareAsTheSystemFindsFiles) {
  const struct {
    const char* a;
    const char* b;
    int order;         // of a against b
    bool a_is_folder;  // a names a folder that b lies in
  } cases[] = {
      {"Readme.txt", "README.TXT", 0, false},
      {"a.txt", "a.txt.", 0, false},
      {"a.txt", "a.txt ", 0, false},
      {"a.txt", "a.txt. .", 0, false},
      {"docs.\\x", "DOCS/x", 0, false},
      {"a", "a\\b", -1, true},
      {"A", "a/b/c", -1, true},
      {"a.", "A\\b", -1, true},
      {"a\\b", "a", 1, false},
      {"a\\b", "a-x", -1, false},  // below a folder comes before a longer name
      {"a", "a-x", -1, false},
      {"ab", "a\\b", 1, false},
      {"a\\b", "a\\c", -1, false},
      {"\xC4", "\xE4", -1, false},  // no case outside ASCII
  };
  for (const auto& c : cases) {
    const int order = CompareAsWindowsNames(c.a, c.b);
    EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order) << c.a << " / " << c.b;
    const int back = CompareAsWindowsNames(c.b, c.a);
    EXPECT_EQ(back < 0 ? -1 : back > 0 ? 1 : 0, -c.order) << c.b << " / " << c.a;
    EXPECT_EQ(IsWindowsFolderOf(c.a, c.b), c.a_is_folder) << c.a << " / " << c.b;
  }
}

}  // namespace
