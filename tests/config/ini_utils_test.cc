/*
 * Checks which texts StrToInt turns into a 32-bit value, which ones make it throw EConvertError,
 * and what the ini readers return for an absent key.
 */
#include "config/ini_utils.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "test_dir.h"

namespace {

TEST(StrToInt, AcceptedForms) {
  // Hex may use all 32 bits and wraps to negative, so $FFFFFFFF is -1. A leading zero does not
  // mean octal: 012 is 12.
  const std::pair<const char*, int32_t> cases[] = {
      {"0", 0},          {"7", 7},           {"+7", 7},
      {"-2", -2},        {"012", 12},        {"  42", 42},
      {"0x10", 16},      {"0X10", 16},       {"$10", 16},
      {"x10", 16},       {"X1f", 31},        {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},              {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},            {"0x00000000010", 16},
      {"-0", 0},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(StrToInt(text), value) << text;
  }
}

TEST(StrToInt, RefusedFormsNameTheText) {
  // Blanks may lead but not trail, a sign cannot precede a hex prefix, and $100000000 needs 33
  // bits.
  const char* cases[] = {"",     "ten", "7a",  "-",   "+",          "$",          "0x",
                         "x",    "1 ",  "1.0", "- 1", "2147483648", "-2147483649", "$100000000",
                         "-$10", "--1", "0x-1"};
  for (const char* text : cases) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' is not a valid integer value");
    }
  }
}

TEST(IniReads, DefaultsForMissingKeys) {
  TestDir dir;
  IniFile ini(dir.Write("a.ini", "[links]\ncount=3\n"));
  EXPECT_EQ(IniString(ini, "data", "arc"), "error");
  EXPECT_EQ(IniInt(ini, "data", "count"), 0);
  EXPECT_EQ(IniInt(ini, "LINKS", "COUNT"), 3);
}

}  // namespace
