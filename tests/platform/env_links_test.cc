// Links, read-only marks, ownership and long names, as the rollback journal
// and the removal of temporary folders rely on them.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "file_access.h"
#include "platform/env.h"
#include "test_dir.h"

namespace {

std::string Base(const TestDir& dir) { return dir.path().substr(0, dir.path().size() - 1); }

// A tree with a read-only file, a nested folder and links to a folder and
// into it from outside goes entirely; what the links point at stays.
TEST(RemoveTreeTest, RemovesEverythingAndFollowsNoLink) {
  TestDir dir;
  Env& env = Env::Default();
  dir.Write("outside/kept.txt", "outside");
  dir.Write("tree/a.txt", "a");
  const std::string locked = dir.Write("tree/sub/deeper/locked.txt", "read-only");
  ASSERT_TRUE(env.SetReadOnly(locked, true));
  if (!MakeFolderLink(dir.path() + "outside", dir.path() + "tree\\sub\\to-outside")) {
    GTEST_SKIP() << "the system makes no links";
  }

  EXPECT_TRUE(RemoveTree(dir.path() + "tree"));

  EXPECT_FALSE(dir.Exists("tree"));
  EXPECT_EQ(dir.Read("outside/kept.txt"), "outside");
}

// A link given as the tree itself is removed, not what it points at.
TEST(RemoveTreeTest, ALinkGivenAsTheTreeGoesAlone) {
  TestDir dir;
  dir.Write("outside/kept.txt", "outside");
  if (!MakeFolderLink(dir.path() + "outside", dir.path() + "link")) {
    GTEST_SKIP() << "the system makes no links";
  }
  EXPECT_TRUE(Env::Default().IsLink(dir.path() + "link"));
  EXPECT_TRUE(RemoveTree(dir.path() + "link"));
  EXPECT_FALSE(Env::Default().IsLink(dir.path() + "link"));
  EXPECT_EQ(dir.Read("outside/kept.txt"), "outside");
  EXPECT_TRUE(RemoveTree(dir.path() + "absent"));
}

// A read-only file is moved but not deleted until its mark is gone.
TEST(ReadOnlyTest, BlocksDeletingButNotMoving) {
  TestDir dir;
  Env& env = Env::Default();
  const std::string file = dir.Write("file.txt", "kept");
  ASSERT_TRUE(env.SetReadOnly(file, true));
  EXPECT_FALSE(env.RemoveFile(file));
  ASSERT_TRUE(env.MoveFileTo(file, dir.path() + "moved.txt"));
  EXPECT_FALSE(env.RemoveFile(dir.path() + "moved.txt"));
  ASSERT_TRUE(env.SetReadOnly(dir.path() + "moved.txt", false));
  EXPECT_TRUE(env.RemoveFile(dir.path() + "moved.txt"));
  EXPECT_FALSE(dir.Exists("moved.txt"));
}

TEST(PrivateToUserTest, OwnFilesAreAndFilesEveryoneMayChangeAreNot) {
  TestDir dir;
  Env& env = Env::Default();
  const std::string own = dir.Write("own.txt", "mine");
  const std::string open = dir.Write("open.txt", "everyone's");
  EXPECT_TRUE(env.PrivateToUser(own));
  EXPECT_TRUE(env.PrivateToUser(Base(dir)));
  ASSERT_TRUE(LetEveryoneWrite(open));
  EXPECT_FALSE(env.PrivateToUser(open));
  EXPECT_FALSE(env.PrivateToUser(dir.path() + "absent.txt"));
}

#ifdef _WIN32
// A folder written in short (8.3) names compares as its long form, also
// for a file below it that does not exist (yet, or any more).
TEST(FullPathTest, ShortNamesOfTheExistingPartBecomeLong) {
  TestDir dir;
  Env& env = Env::Default();
  const std::string folder = dir.path() + "a folder with a long name";
  ASSERT_TRUE(env.CreateDirectories(folder + "\\inner"));
  char short_form[MAX_PATH * 4];
  DWORD n = GetShortPathNameA(folder.c_str(), short_form, sizeof short_form);
  ASSERT_GT(n, 0u);
  const std::string short_folder(short_form, n);
  ASSERT_NE(short_folder, folder);

  const std::string long_folder = env.FullPath(folder);
  EXPECT_EQ(env.FullPath(short_folder), long_folder);
  EXPECT_EQ(env.FullPath(short_folder + "\\inner\\missing\\file.txt"),
            long_folder + "\\inner\\missing\\file.txt");
  EXPECT_EQ(env.FullPath(short_folder + "\\gone.txt"), long_folder + "\\gone.txt");
}
#endif

}  // namespace
