#include "sys/file_lib.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/env.h"
#include "sys/path_utils.h"
#include "test_dir.h"

namespace {

std::string Base(const TestDir& dir) { return dir.path().substr(0, dir.path().size() - 1); }

void MakeDirs(const TestDir& dir, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    ASSERT_TRUE(Env::Default().CreateDirectories(JoinPath(Base(dir), folder)));
  }
}

bool Exists(const TestDir& dir, const std::string& name) {
  return Env::Default().DirectoryExists(JoinPath(Base(dir), name)) ||
         Env::Default().FileExists(JoinPath(Base(dir), name));
}

TEST(RemoveEmptyDirsTest, NestedEmptyFoldersGoCompletely) {
  for (const char* ending : {"", "\\"}) {
    SCOPED_TRACE(ending);
    TestDir dir;
    MakeDirs(dir, {"top\\a\\b\\c", "top\\a\\d", "top\\e"});
    EXPECT_TRUE(RemoveEmptyDirs(JoinPath(Base(dir), "top") + ending));
    EXPECT_FALSE(Exists(dir, "top"));
  }
}

TEST(RemoveEmptyDirsTest, AFileDeepInsideKeepsItsWayDown) {
  TestDir dir;
  MakeDirs(dir, {"top\\a\\b\\c", "top\\a\\empty", "top\\z\\y"});
  dir.Write("top/a/b/file.txt", "x");

  EXPECT_FALSE(RemoveEmptyDirs(JoinPath(Base(dir), "top")));
  EXPECT_TRUE(Exists(dir, "top\\a\\b\\file.txt"));
  // Empty branches beside the file go, also those visited after it.
  EXPECT_FALSE(Exists(dir, "top\\a\\b\\c"));
  EXPECT_FALSE(Exists(dir, "top\\a\\empty"));
  EXPECT_FALSE(Exists(dir, "top\\z"));
}

TEST(RemoveEmptyDirsTest, AnyFileCountsWhateverItsName) {
  // Names that a careless check could take for "." or "..".
  for (const char* name : {".hidden", "..x", ".a"}) {
    SCOPED_TRACE(name);
    TestDir dir;
    dir.Write(std::string("top/") + name, "");
    EXPECT_FALSE(RemoveEmptyDirs(JoinPath(Base(dir), "top")));
    EXPECT_TRUE(Exists(dir, std::string("top\\") + name));
  }
}

TEST(RemoveEmptyDirsTest, AMissingFolderChangesNothing) {
  TestDir dir;
  MakeDirs(dir, {"other"});
  EXPECT_TRUE(RemoveEmptyDirs(JoinPath(Base(dir), "absent")));
  EXPECT_TRUE(Exists(dir, "other"));
}

#ifndef _WIN32
// A link inside the tree points elsewhere: it stays, is never entered, and
// what it points at is untouched even when that is an empty folder tree.
TEST(RemoveEmptyDirsTest, ALinkToAFolderOutsideIsNeitherEnteredNorRemoved) {
  TestDir dir;
  MakeDirs(dir, {"outside\\empty\\deeper", "top\\sub", "top\\gone"});
  std::string outside = Base(dir) + "/outside";
  ASSERT_EQ(::symlink(outside.c_str(), (Base(dir) + "/top/sub/link").c_str()), 0);

  EXPECT_FALSE(RemoveEmptyDirs(JoinPath(Base(dir), "top")));
  EXPECT_TRUE(Exists(dir, "outside\\empty\\deeper"));
  EXPECT_TRUE(Exists(dir, "top\\sub\\link"));
  EXPECT_FALSE(Exists(dir, "top\\gone"));
}

TEST(RemoveEmptyDirsTest, AnEmptyPathLeavesTheCurrentFolderAlone) {
  TestDir dir;
  MakeDirs(dir, {"empty"});
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(Base(dir).c_str()), 0);
  bool result = RemoveEmptyDirs("");
  ASSERT_EQ(::chdir(old), 0);
  EXPECT_TRUE(result);
  EXPECT_TRUE(Exists(dir, "empty"));
}
#endif

}  // namespace
