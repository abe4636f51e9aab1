#include "sys/path_utils.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
