#include "install/package_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_stream.h"
#include "platform/errors.h"
#include "sys/stream_io.h"
#include "test_util.h"

namespace {

std::string Int32(int32_t v) {
  MemoryStream s;
  WriteInt32(s, v);
  return s.bytes();
}

std::string Counted(const std::string& text) { return Int32(static_cast<int32_t>(text.size())) + text; }

// The two-file example: readme.txt ("hi") and an empty data\empty.dat.
const std::string kExample = Int32(2) + Counted("readme.txt") + Counted("data\\empty.dat") +
                             Int32(2) + "hi" + Int32(0);

TEST(PackageArchive, ReadsTheExampleFrontToBack) {
  MemoryStream archive(kExample + "trailing bytes are never read");
  StringList names;
  ReadFileList(names, archive);
  EXPECT_EQ(names, (StringList{"readme.txt", "data\\empty.dat"}));
  EXPECT_EQ(archive.Position(), 4 + 14 + 18);
  MemoryStream first, second;
  ReadBody(archive, first);
  ReadBody(archive, second);
  EXPECT_EQ(first.bytes(), "hi");
  EXPECT_EQ(second.bytes(), "");
  EXPECT_EQ(archive.Position(), static_cast<int64_t>(kExample.size()));
}

TEST(PackageArchive, ZeroOrNegativeCountMeansNoFiles) {
  for (const std::string& count : {Int32(0), std::string("\xFF\xFF\xFF\xFF"), Int32(INT32_MIN)}) {
    MemoryStream archive(count + Counted("never.read"));
    StringList names;
    ReadFileList(names, archive);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(archive.Position(), 4);
  }
}

TEST(PackageArchive, DuplicateNamesAreKeptInOrder) {
  MemoryStream archive(Int32(3) + Counted("a") + Counted("b\\c") + Counted("a"));
  StringList names;
  ReadFileList(names, archive);
  EXPECT_EQ(names, (StringList{"a", "b\\c", "a"}));
}

TEST(PackageArchive, TruncatedArchivesFailWithStreamReadError) {
  const std::vector<std::string> truncated_tables = {
      "",
      Int32(1).substr(0, 3),
      Int32(3) + Counted("a") + Counted("b"),  // fewer names than the count
      Int32(1) + Int32(5) + "abc",             // name shorter than its length
  };
  for (const std::string& bytes : truncated_tables) {
    MemoryStream archive(bytes);
    StringList names;
    EXPECT_EQ(ErrorOf([&] { ReadFileList(names, archive); }), "Stream read error");
  }
  const std::vector<std::string> truncated_bodies = {"", Int32(3).substr(0, 2), Int32(5) + "abc"};
  for (const std::string& bytes : truncated_bodies) {
    MemoryStream archive(bytes), file;
    EXPECT_EQ(ErrorOf([&] { ReadBody(archive, file); }), "Stream read error");
  }
}

TEST(PackageArchive, EmptyBodyThenTheNextEntrysSize) {
  MemoryStream archive(Int32(0) + Int32(3) + "xyz");
  MemoryStream empty, next;
  ReadBody(archive, empty);
  ReadBody(archive, next);
  EXPECT_EQ(empty.bytes(), "");
  EXPECT_EQ(next.bytes(), "xyz");
}

// A body of size 0 must not rewind the archive (CopyFrom with a count of 0
// would): a seekable archive shows it.
TEST(PackageArchive, EmptyBodyDoesNotRewind) {
  MemoryStream archive(Int32(1) + Counted("x") + Int32(0));
  StringList names;
  ReadFileList(names, archive);
  MemoryStream file;
  ReadBody(archive, file);
  EXPECT_EQ(file.bytes(), "");
  EXPECT_EQ(archive.Position(), 4 + 5 + 4);
}

TEST(PackageArchive, BodyLargerThanOneCopyChunk) {
  std::string body(300000, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 + i / 977);
  MemoryStream archive(Int32(static_cast<int32_t>(body.size())) + body);
  MemoryStream file;
  ReadBody(archive, file);
  EXPECT_EQ(file.bytes(), body);
}

TEST(PackageArchive, NegativeSizeIsNamed) {
  MemoryStream archive(Int32(-7) + "abc"), file;
  EXPECT_EQ(ErrorOf([&] { ReadBody(archive, file); }), "Invalid file size in archive: -7");
}

TEST(PackageArchive, FileCountAboveTheLimitIsRefusedBeforeTheNames) {
  // One name follows; a reader that began the loop would fail on the second
  // with "Stream read error" instead.
  for (int32_t count : {kMaxArchiveFiles + 1, 2000000000}) {
    MemoryStream archive(Int32(count) + Counted("a.txt"));
    StringList names;
    EXPECT_EQ(ErrorOf([&] { ReadFileList(names, archive); }),
              "Too many files in archive: " + std::to_string(count) + ", at most 1000000 are allowed");
    EXPECT_TRUE(names.empty());
  }
}

TEST(PackageArchive, NameLengthAboveTheLimitIsRefusedBeforeItsBytes) {
  // Only a few bytes follow the length; reading them first would end in
  // "Stream read error".
  MemoryStream archive(Int32(1) + Int32(0x41414141) + "AAAA");
  StringList names;
  EXPECT_EQ(ErrorOf([&] { ReadFileList(names, archive); }),
            "File name too long in archive: 1094795585 bytes, at most 32767 are allowed");
  // The longest allowed name is read as any other.
  const std::string longest(32767, 'a');
  MemoryStream fits(Int32(1) + Counted(longest));
  ReadFileList(names, fits);
  EXPECT_EQ(names, StringList{longest});
}

TEST(PackageArchive, HostileNamesAreRefusedWithTheirName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"..\\..\\Windows\\x.dll", "it leads out of its folder with '..'"},
      {"a/../../b", "it leads out of its folder with '..'"},
      {"..", "it leads out of its folder with '..'"},
      {"C:\\x", "it contains ':' (a drive or stream)"},
      {"a:b", "it contains ':' (a drive or stream)"},
      {"\\x", "it is an absolute path"},
      {"/x", "it is an absolute path"},
      {"\\\\server\\share\\x", "it is an absolute path"},
      {"", "the name is empty"},
      {"a\\\\b", "it has an empty path component"},
      {"a\\", "it has an empty path component"},
      {"a//b", "it has an empty path component"},
      {".\\x", "it names its own folder with '.'"},
      {"x\\.", "it names its own folder with '.'"},
      {"...", "it has a component of only dots and blanks, which names its own folder"},
  };
  for (const auto& [name, reason] : cases) {
    // The bad name comes second: the good one before it is no excuse.
    MemoryStream archive(Int32(2) + Counted("ok.txt") + Counted(name));
    StringList names;
    EXPECT_EQ(ErrorOf([&] { ReadFileList(names, archive); }),
              "Unsafe file name in archive: \"" + name + "\" (" + reason + ")");
  }
}

TEST(PackageArchive, SafeNamesPassUnchanged) {
  const StringList safe = {"a", "a\\b\\c.txt", "a/b", "..a", "a..", ".x", "x y\\z"};
  std::string bytes = Int32(static_cast<int32_t>(safe.size()));
  for (const std::string& name : safe) bytes += Counted(name);
  MemoryStream archive(bytes);
  StringList names;
  ReadFileList(names, archive);
  EXPECT_EQ(names, safe);
}

}  // namespace
