// The archive layout read through the decoding stream of each coding, as
// the installer opens it (OpenArchiveDecoder): every coding must give the
// same names, bodies and errors for the same decoded bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bytes.h"
#include "install/package_archive.h"
#include "memory_stream.h"
#include "stream/archive_coding.h"
#include "lzma_streams.h"
#include "test_util.h"
#include "zstd_frames.h"

namespace {

std::string Coded(ArchiveCoding coding, const std::string& layout) {
  switch (coding) {
    case ArchiveCoding::kZstd:
      return ZstdFrame(layout);
    case ArchiveCoding::kLzma:
      return LzmaStream(layout);
    case ArchiveCoding::kRunLength:
      break;
  }
  return LiteralPackets(layout);
}

struct Read {
  StringList names;
  std::vector<std::string> bodies;
  std::string error;
};

Read ReadArchive(const std::string& coded) {
  Read read;
  read.error = ErrorOf([&] {
    std::unique_ptr<MyStreamFilter> archive =
        OpenArchiveDecoder(std::make_unique<MemoryStream>(coded));
    ReadFileList(read.names, *archive);
    for (size_t k = 0; k < read.names.size(); ++k) {
      MemoryStream file;
      ReadBody(*archive, file);
      read.bodies.push_back(file.bytes());
    }
  });
  return read;
}

std::string LargeBody() {
  std::string body(300000, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 + i / 977);
  return body;
}

struct Case {
  const char* what;
  std::string layout;
  StringList names;
  std::vector<std::string> bodies;  // of the names read, when no error
  std::string error;
};

std::vector<Case> Cases() {
  const std::string big = LargeBody();
  return {
      {"the two-file example",
       ArchiveLayout({{"readme.txt", "hi"}, {"data\\empty.dat", ""}}),
       {"readme.txt", "data\\empty.dat"},
       {"hi", ""},
       ""},
      {"count 0", Int32Bytes(0) + Counted("never.read"), {}, {}, ""},
      {"count -1", std::string("\xFF\xFF\xFF\xFF", 4) + Counted("never.read"), {}, {}, ""},
      {"duplicate names",
       ArchiveLayout({{"a", "1"}, {"b\\c", "2"}, {"a", "3"}}),
       {"a", "b\\c", "a"},
       {"1", "2", "3"},
       ""},
      {"bytes after the last body", ArchiveLayout({{"x", "y"}}) + "never read", {"x"}, {"y"}, ""},
      {"a body larger than one copy chunk", ArchiveLayout({{"big", big}}), {"big"}, {big}, ""},
      {"fewer names than the count", Int32Bytes(3) + Counted("a") + Counted("b"), {}, {},
       "Stream read error"},
      {"a body shorter than its size", Int32Bytes(1) + Counted("a") + Int32Bytes(5) + "abc", {}, {},
       "Stream read error"},
      {"an unsafe name", ArchiveLayout({{"..\\x", ""}}), {}, {},
       "Unsafe file name in archive: \"..\\x\" (it leads out of its folder with '..')"},
      {"too many files", Int32Bytes(kMaxArchiveFiles + 1), {}, {},
       "Too many files in archive: 1000001, at most 1000000 are allowed"},
  };
}

class CodedArchive : public ::testing::TestWithParam<ArchiveCoding> {};

std::string CodingTestName(const ::testing::TestParamInfo<ArchiveCoding>& info) {
  switch (info.param) {
    case ArchiveCoding::kZstd:
      return "Zstd";
    case ArchiveCoding::kLzma:
      return "Lzma";
    case ArchiveCoding::kRunLength:
      break;
  }
  return "RunLength";
}

TEST_P(CodedArchive, ReadsTheLayoutAsThePlainBytesSay) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    Read read = ReadArchive(Coded(GetParam(), c.layout));
    EXPECT_EQ(read.error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(read.names, c.names);
      EXPECT_EQ(read.bodies, c.bodies);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCoding, CodedArchive,
                         ::testing::Values(ArchiveCoding::kRunLength, ArchiveCoding::kZstd,
                                           ArchiveCoding::kLzma),
                         CodingTestName);

// Why a run-length archive that installs files cannot begin with the
// Zstandard magic (stream/archive_coding.h): read as run-length, 28 B5 2F
// FD x... is a count of 0xxxFD2FB5 files, too many for x below 0x80 and
// negative (no files) from 0x80 on, whatever follows.
TEST(CodedArchive, RunLengthBytesThatBeginWithTheMagicHoldNoFiles) {
  for (int x = 0; x < 256; ++x) {
    std::string coded("\x28\xB5\x2F\xFD", 4);
    coded += static_cast<char>(x);
    coded += ArchiveLayout({{"a", "b"}}) + std::string(40, 'z');
    StringList names;
    RLEdecodeFilter archive(std::make_unique<MemoryStream>(coded));
    std::string error = ErrorOf([&] { ReadFileList(names, archive); });
    EXPECT_TRUE(names.empty()) << x;
    if (x < 0x80) {
      EXPECT_EQ(error.rfind("Too many files in archive: ", 0), 0u) << x;
    } else {
      EXPECT_EQ(error, "") << x;
    }
  }
}

// Why no run-length archive the installer accepted begins with the xz
// magic (stream/archive_coding.h): FD 37 is a run of 125 bytes 37, so the
// count is 0x37373737 files, whatever follows.
TEST(CodedArchive, RunLengthBytesThatBeginWithTheXzMagicAreRefused) {
  const std::string coded = std::string(kLzmaMagic, kLzmaMagicSize) + ArchiveLayout({{"a", "b"}});
  StringList names;
  RLEdecodeFilter archive(std::make_unique<MemoryStream>(coded));
  EXPECT_EQ(ErrorOf([&] { ReadFileList(names, archive); }),
            "Too many files in archive: 926365495, at most 1000000 are allowed");
  EXPECT_TRUE(names.empty());
}

}  // namespace
