// One table of tricky INI files, read through IniFile. Natively this runs
// our own reader; under Wine the same table runs the system's profile-string
// service, so both are held to the same answers.
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include "test_dir.h"

namespace {

struct IniCase {
  const char* name;
  const char* content;
  const char* section;
  const char* key;
  const char* expected;  // with default "DEF"
};

const IniCase kCases[] = {
    {"plain", "[data]\narc=demo.pkg\n", "data", "arc", "demo.pkg"},
    {"crlf", "[data]\r\narc=demo.pkg\r\n", "data", "arc", "demo.pkg"},
    {"section case", "[DATA]\nARC=x\n", "data", "arc", "x"},
    {"key case", "[data]\nArC=x\n", "DaTa", "aRc", "x"},
    {"blanks around value", "[data]\narc =   x y  \n", "data", "arc", "x y"},
    {"tabs around value", "[data]\narc=\t x \t\n", "data", "arc", "x"},
    {"double quotes", "[data]\narc=\"  spaced  \"\n", "data", "arc", "  spaced  "},
    {"single quotes", "[data]\narc='x'\n", "data", "arc", "x"},
    {"unmatched quotes", "[data]\narc=\"x'\n", "data", "arc", "\"x'"},
    {"inner quotes kept", "[data]\narc=a\"b\"\n", "data", "arc", "a\"b\""},
    {"empty value", "[data]\narc=\n", "data", "arc", ""},
    {"blank value", "[data]\narc=   \n", "data", "arc", ""},
    {"missing key", "[data]\nother=1\n", "data", "arc", "DEF"},
    {"missing section", "[links]\narc=1\n", "data", "arc", "DEF"},
    {"key in other section", "[links]\narc=1\n[data]\nx=2\n", "data", "arc", "DEF"},
    {"blanks around key", "[data]\n  arc  = x\n", "data", "arc", "x"},
    {"blanks in section line", "[ data ]\narc=x\n", "data", "arc", "x"},
    {"comment line", "[data]\n;arc=no\narc=yes\n", "data", "arc", "yes"},
    {"equals in value", "[data]\narc=a=b\n", "data", "arc", "a=b"},
    {"first of two keys", "[data]\narc=1\narc=2\n", "data", "arc", "1"},
    {"no newline at end", "[data]\narc=x", "data", "arc", "x"},
    {"high bytes", "[data]\narc=\xe5\xe4\xf6\n", "data", "arc", "\xe5\xe4\xf6"},
    {"numbered key", "[links]\ndata10=t10\ndata1=t1\n", "links", "data1", "t1"},
};

TEST(IniFile, ConformanceTable) {
  TestDir dir;
  for (const IniCase& c : kCases) {
    std::string path = dir.Write("case.ini", c.content);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "DEF"), c.expected) << c.name;
  }
}

TEST(IniFile, MissingFileGivesDefaults) {
  TestDir dir;
  IniFile ini(dir.path() + "absent.ini");
  EXPECT_EQ(ini.ReadString("locale", "1", "error"), "error");
}

TEST(IniFile, LongValueIsCutTo2047Characters) {
  TestDir dir;
  std::string value(3000, 'v');
  value[2046] = 'E';
  std::string path = dir.Write("long.ini", "[s]\nk=" + value + "\n");
  std::string read = IniFile(path).ReadString("s", "k", "DEF");
  ASSERT_EQ(read.size(), 2047u);
  EXPECT_EQ(read.back(), 'E');
}

}  // namespace
