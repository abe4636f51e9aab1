#include <gtest/gtest.h>

#include "platform/env.h"
#include "test_dir.h"

namespace {

// A move never replaces what stands at the target, and leaves the source
// alone when it fails.
TEST(EnvMove, MovesOnlyToAFreeName) {
  TestDir dir;
  Env& env = Env::Default();
  const std::string from = dir.Write("from.txt", "moved");
  const std::string taken = dir.Write("taken.txt", "stays");
  EXPECT_FALSE(env.MoveFileTo(from, taken));
  EXPECT_EQ(dir.Read("from.txt"), "moved");
  EXPECT_EQ(dir.Read("taken.txt"), "stays");

  EXPECT_TRUE(env.MoveFileTo(from, dir.path() + "free.txt"));
  EXPECT_FALSE(dir.Exists("from.txt"));
  EXPECT_EQ(dir.Read("free.txt"), "moved");

  EXPECT_FALSE(env.MoveFileTo(dir.path() + "absent.txt", dir.path() + "other.txt"));
  EXPECT_FALSE(dir.Exists("other.txt"));
}

TEST(EnvMove, FileSizeOfFilesFoldersAndTheRunningProgram) {
  TestDir dir;
  Env& env = Env::Default();
  EXPECT_EQ(env.FileSize(dir.Write("five.txt", "12345")), 5);
  EXPECT_EQ(env.FileSize(dir.Write("empty.txt", "")), 0);
  EXPECT_EQ(env.FileSize(dir.path() + "absent.txt"), -1);
  EXPECT_EQ(env.FileSize(dir.path()), -1);
  EXPECT_GT(env.FileSize(env.ExePath()), 0);
}

}  // namespace
