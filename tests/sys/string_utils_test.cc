#include "sys/string_utils.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "memory_stream.h"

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

TEST(Paths, AddBackslashAndJoinPath) {
  const std::pair<std::string, std::string> add[] = {{"", "\\"}, {"C:", "C:\\"}, {"C:\\", "C:\\"}};
  for (const auto& [in, out] : add) {
    std::string s = in;
    AddBackslash(s);
    EXPECT_EQ(s, out) << in;
  }
  struct Join { const char* dir; const char* name; const char* expected; };
  const Join joins[] = {
      {"", "a.txt", "a.txt"},
      {"C:\\x", "a", "C:\\x\\a"},
      {"C:\\x\\", "a", "C:\\x\\a"},
      {"C:\\x", "\\a", "C:\\x\\\\a"},
      {"C:\\x", "..\\a", "C:\\x\\..\\a"},
  };
  for (const Join& j : joins) EXPECT_EQ(JoinPath(j.dir, j.name), j.expected) << j.dir;
}

TEST(Paths, DirectoryPartEndsAtLastBackslashOrColon) {
  EXPECT_EQ(ExtractFilePath("D:\\setup\\setup.exe"), "D:\\setup\\");
  EXPECT_EQ(ExtractFilePath("C:a.txt"), "C:");
  EXPECT_EQ(ExtractFilePath("a.txt"), "");
  EXPECT_EQ(ExtractFileName("D:\\setup\\UNINSTALL.EXE"), "UNINSTALL.EXE");
}

TEST(Paths, ExeDirEndsInSeparator) {
  std::string dir = GetExeDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(dir.back() == '\\' || dir.back() == '/');
}

struct ReadCase {
  std::string bytes;
  bool fails;
  std::string text;
  int64_t consumed;
};

TEST(CountedString, Read) {
  const ReadCase cases[] = {
      {std::string("\x03\0\0\0abc", 7), false, "abc", 7},
      {std::string("\0\0\0\0xyz", 7), false, "", 4},
      {std::string("\xff\xff\xff\xff" "abc", 7), false, "", 4},
      {std::string("\x05\0\0\0ab", 6), true, "", 0},
      {std::string("\x05\0", 2), true, "", 0},
      {std::string("\xff\xff\xff\x7f" "ab", 6), true, "", 0},  // huge count, short stream
  };
  for (const ReadCase& c : cases) {
    MemoryStream stream(c.bytes);
    if (c.fails) {
      try {
        ReadCountedString(stream);
        ADD_FAILURE() << "no error";
      } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
      }
      continue;
    }
    EXPECT_EQ(ReadCountedString(stream), c.text);
    EXPECT_EQ(stream.Position(), c.consumed);
  }
}

TEST(CountedString, WriteAndTextLine) {
  MemoryStream stream;
  WriteCountedString(stream, "");
  WriteCountedString(stream, "abc");
  WriteTextLine("", stream);
  WriteTextLine("[rename]", stream);
  EXPECT_EQ(stream.bytes(), std::string("\0\0\0\0\x03\0\0\0abc\r\n[rename]\r\n", 23));
}

TEST(CountedString, ShortWriteRaises) {
  MemoryStream stream;
  stream.set_limit(5);
  try {
    WriteCountedString(stream, "abc");
    ADD_FAILURE() << "no error";
  } catch (const EWriteError& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
}

}  // namespace
