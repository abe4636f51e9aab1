#include "install/package_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // "Stream read error". 32,767, the longest path Windows has at all, is
  // still more than any installable name: the installer's calls take 259
  // characters, of which "C:\" takes 3, and no code page needs more than 3
  // bytes a character.
  for (int32_t length : {0x41414141, 32767, kMaxArchiveNameLength + 1}) {
    MemoryStream archive(Int32(1) + Int32(length) + "AAAA");
    StringList names;
    EXPECT_EQ(ErrorOf([&] { ReadFileList(names, archive); }),
              "File name too long in archive: " + std::to_string(length) +
                  " bytes, at most 768 are allowed");
  }
  // The longest allowed name is read as any other.
  const std::string longest(768, 'a');
  MemoryStream fits(Int32(1) + Counted(longest));
  StringList names;
  ReadFileList(names, fits);
  EXPECT_EQ(names, StringList{longest});
}

// A name table generated as it is read, so that a test can offer more
// names than it would like to hold: count names of length bytes each,
// every one different ("<number>" padded with 'x').
class GeneratedNameTable : public Stream {
 public:
  GeneratedNameTable(int32_t count, int32_t length) : count_(count), length_(length) {
    pending_ = Int32(count);
  }
  int32_t Read(void* buffer, int32_t count) override {
    int32_t done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < count) {
      if (at_ == pending_.size()) {
        if (next_ == count_) break;
        std::string name = std::to_string(next_++);
        name.resize(static_cast<size_t>(length_), 'x');
        pending_ = Counted(name);
        at_ = 0;
      }
      const size_t n = std::min(pending_.size() - at_, static_cast<size_t>(count - done));
      pending_.copy(out + done, n, at_);
      at_ += n;
      done += static_cast<int32_t>(n);
    }
    read_ += done;
    return done;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, SeekOrigin) override { return read_; }
  int64_t read() const { return read_; }

 private:
  int32_t count_, length_, next_ = 0;
  std::string pending_;
  size_t at_ = 0;
  int64_t read_ = 0;
};

TEST(PackageArchive, NamesAboveTheTotalAreRefusedBeforeTheirBytes) {
  // 200,000 names of 200 bytes: 40 MB, each one short enough.
  GeneratedNameTable table(200000, 200);
  StringList names;
  EXPECT_EQ(ErrorOf([&] { ReadFileList(names, table); }),
            "File names too long in archive: more than 33554432 bytes in all");
  // Refused on the length of the name that goes over, before its bytes.
  const int64_t fitting = kMaxArchiveNameBytes / 200;
  EXPECT_EQ(table.read(), 4 + fitting * 204 + 4);
  // Up to the total, names are read as any others.
  GeneratedNameTable most(static_cast<int32_t>(fitting), 200);
  StringList read;
  ReadFileList(read, most);
  EXPECT_EQ(read.size(), static_cast<size_t>(fitting));
}

TEST(PackageArchive, NamesOfOneFileOnWindowsAreRefused) {
  const std::vector<std::pair<StringList, std::string>> cases = {
      {{"Readme.txt", "README.TXT"}, "\"Readme.txt\" and \"README.TXT\": they are one file"},
      {{"a.txt", "b", "a.txt."}, "\"a.txt\" and \"a.txt.\": they are one file"},
      {{"Docs", "docs\\a.txt"}, "\"Docs\" and \"docs\\a.txt\": the one is a file"},
  };
  for (const auto& [table, start] : cases) {
    std::string bytes = Int32(static_cast<int32_t>(table.size()));
    for (const std::string& name : table) bytes += Counted(name);
    MemoryStream archive(bytes);
    StringList names;
    const std::string error = ErrorOf([&] { ReadFileList(names, archive); });
    const std::string expected = "Unsafe file names in archive: " + start;
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
  }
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
      {"nul", "\"nul\" is a reserved device name of Windows"},
      {"docs\\CON.txt", "\"CON.txt\" is a reserved device name of Windows"},
      {"com1\\x", "\"com1\" is a reserved device name of Windows"},
      {"a<b>.txt", "it contains '<', which Windows does not allow in names"},
      {"what?\\x", "it contains '?', which Windows does not allow in names"},
  };
  for (const auto& [name, reason] : cases) {
    // The bad name comes second: the good one before it is no excuse.
    MemoryStream archive(Int32(2) + Counted("ok.txt") + Counted(name));
    StringList names;
    EXPECT_EQ(ErrorOf([&] { ReadFileList(names, archive); }),
              "Unsafe file name in archive: \"" + name + "\" (" + reason + ")");
  }
  // A long name is cut in the message, which stays one short line.
  const std::string name = std::string(500, 'a') + "\\nul";
  MemoryStream archive(Int32(1) + Counted(name));
  StringList names;
  EXPECT_EQ(ErrorOf([&] { ReadFileList(names, archive); }),
            "Unsafe file name in archive: \"" + std::string(60, 'a') + "..." +
                std::string(32, 'a') + "\\nul\" (\"nul\" is a reserved device name of Windows)");
}

TEST(PackageArchive, SafeNamesPassUnchanged) {
  // One archive each: "a", "a.." and "a\b\c.txt" together are one file
  // twice and a file where a folder must be, which Windows cannot hold.
  const StringList safe = {"a", "a\\b\\c.txt", "a/b", "..a", "a..", ".x", "x y\\z"};
  for (const std::string& name : safe) {
    MemoryStream archive(Int32(1) + Counted(name));
    StringList names;
    ReadFileList(names, archive);
    EXPECT_EQ(names, StringList{name});
  }
  const StringList together = {"a", "b\\c.txt", "B/d", "..a", ".x", "x y\\z"};
  std::string bytes = Int32(static_cast<int32_t>(together.size()));
  for (const std::string& name : together) bytes += Counted(name);
  MemoryStream archive(bytes);
  StringList names;
  ReadFileList(names, archive);
  EXPECT_EQ(names, together);
}

}  // namespace
