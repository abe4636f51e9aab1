#include "platform/tree_delete.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/env.h"
#include "test_dir.h"

namespace {

TEST(DeleteTreeNoFollow, DeletesFilesAndFoldersBelow) {
  TestDir dir;
  dir.Write("tree/a.txt", "a");
  dir.Write("tree/sub/deeper/b.txt", "b");
  ASSERT_TRUE(Env::Default().CreateDirectories(dir.path() + "tree/empty"));
  EXPECT_TRUE(DeleteTreeNoFollow(dir.path() + "tree\\"));
  EXPECT_FALSE(Env::Default().DirectoryExists(dir.path() + "tree"));
  EXPECT_TRUE(DeleteTreeNoFollow(dir.path() + "never-was"));
}

#ifndef _WIN32
// Links inside go, what they point to stays whole: a folder with a file in
// it and a lone file, both outside the tree.
TEST(DeleteTreeNoFollow, RemovesLinksNotTheirTargets) {
  TestDir dir;
  dir.Write("outside/keep.txt", "keep");
  dir.Write("lone.txt", "lone");
  dir.Write("tree/sub/x.txt", "x");
  ASSERT_EQ(::symlink((dir.path() + "outside").c_str(), (dir.path() + "tree/sub/to-folder").c_str()), 0);
  ASSERT_EQ(::symlink((dir.path() + "lone.txt").c_str(), (dir.path() + "tree/to-file").c_str()), 0);

  EXPECT_TRUE(DeleteTreeNoFollow(dir.path() + "tree"));
  EXPECT_FALSE(Env::Default().DirectoryExists(dir.path() + "tree"));
  EXPECT_EQ(dir.Read("outside/keep.txt"), "keep");
  EXPECT_EQ(dir.Read("lone.txt"), "lone");
}

TEST(DeleteTreeNoFollow, ALinkGivenAsTheTreeIsNotFollowed) {
  TestDir dir;
  dir.Write("outside/keep.txt", "keep");
  ASSERT_EQ(::symlink((dir.path() + "outside").c_str(), (dir.path() + "tree").c_str()), 0);
  EXPECT_FALSE(DeleteTreeNoFollow(dir.path() + "tree"));
  EXPECT_EQ(dir.Read("outside/keep.txt"), "keep");
}
#endif

}  // namespace
