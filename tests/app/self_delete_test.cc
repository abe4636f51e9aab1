/*
 * Checks the entry appended to wininit.ini for a program that is to be deleted later, and that
 * GetShortPath hands back a path too long for it.
 */
#include "app/self_delete.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "test_dir.h"

namespace {

// The leading CRLF keeps the header on a line of its own even when the existing file ends without
// a line end.
const char kEntry[] = "\r\n[rename]\r\nNUL=C:\\APPS\\SAMPLE~1\\UNINST~1.EXE\r\n";

TEST(AppendSelfDeleteEntryTest, CreatesMissingFileWithThreeLines) {
  TestDir dir;
  AppendSelfDeleteEntry(dir.path() + "wininit.ini", "C:\\APPS\\SAMPLE~1\\UNINST~1.EXE");
  EXPECT_EQ(dir.Read("wininit.ini"), kEntry);
}

TEST(AppendSelfDeleteEntryTest, KeepsEarlierContentAndRepeatsTheHeader) {
  TestDir dir;
  const std::string earlier = "[rename]\r\nNUL=C:\\OLD.EXE\r\n";
  dir.Write("wininit.ini", earlier);
  AppendSelfDeleteEntry(dir.path() + "wininit.ini", "C:\\APPS\\SAMPLE~1\\UNINST~1.EXE");
  // The same program again: the second entry is appended whole, not merged with the first.
  AppendSelfDeleteEntry(dir.path() + "wininit.ini", "C:\\APPS\\SAMPLE~1\\UNINST~1.EXE");
  EXPECT_EQ(dir.Read("wininit.ini"), earlier + kEntry + kEntry);
}

TEST(AppendSelfDeleteEntryTest, UncreatableFileIsReported) {
  TestDir dir;
  const std::string path = dir.path() + "missing-folder/wininit.ini";
  try {
    AppendSelfDeleteEntry(path, "C:\\X.EXE");
    FAIL() << "no error";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot create file " + path);
  }
}

TEST(GetShortPathTest, OverlongPathComesBackUnchanged) {
  // 3 + 1100 = 1103 characters, well beyond MAX_PATH.
  const std::string overlong = "C:\\" + std::string(1100, 'a');
  EXPECT_EQ(GetShortPath(overlong), overlong);
}

}  // namespace
