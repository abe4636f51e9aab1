#include <gtest/gtest.h>

#include "platform/env.h"
#include "test_dir.h"

namespace {

// A folder's disk tells its free space (others write to it meanwhile, so
// no figure is compared); a missing folder has none to tell.
TEST(EnvSpace, FreeSpaceOfAFoldersDisk) {
  TestDir dir;
  Env& env = Env::Default();
  EXPECT_GT(env.FreeSpace(dir.path()), 0);
  EXPECT_EQ(env.FreeSpace(dir.path() + "missing"), -1);
}

// The system counts characters, as the limit of its path length does.
TEST(EnvSpace, SystemLengthOfAsciiIsItsBytes) {
  EXPECT_EQ(Env::Default().SystemLength(""), 0u);
  EXPECT_EQ(Env::Default().SystemLength("C:\\App\\readme.txt"), 17u);
}

}  // namespace
