#include "platform/file_stream.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "test_dir.h"

namespace {

TEST(FileStream, OpenAndCreateErrorsNameThePath) {
  TestDir dir;
  std::string missing = dir.path() + "missing.bin";
  try {
    FileStream in(missing, FileMode::kOpenRead);
    FAIL() << "opened";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
  }
  std::string impossible = dir.path() + "no-such-folder" + "/" + "x.bin";
  try {
    FileStream out(impossible, FileMode::kCreate);
    FAIL() << "created";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + impossible);
  }
}

TEST(FileStream, SmallWritesAndReadsRoundTrip) {
  TestDir dir;
  std::string path = dir.path() + "data.bin";
  std::string expected;
  {
    FileStream out(path, FileMode::kCreate);
    for (int i = 0; i < 200000; ++i) {
      char c = static_cast<char>(i * 7);
      out.WriteBuffer(&c, 1);
      expected += c;
    }
    EXPECT_EQ(out.Position(), 200000);
    out.Close();
  }
  FileStream in(path, FileMode::kOpenRead);
  EXPECT_EQ(in.Size(), 200000);
  std::string got;
  char piece[3];
  while (int32_t n = in.Read(piece, 3)) got.append(piece, static_cast<size_t>(n));
  EXPECT_EQ(got, expected);
  EXPECT_THROW(in.ReadBuffer(piece, 1), EReadError);
}

TEST(FileStream, SeekOverwritesInPlaceAndReadsBack) {
  TestDir dir;
  std::string path = dir.path() + "log.bin";
  FileStream file(path, FileMode::kCreate);
  file.WriteBuffer("\0\0\0\0abcdef", 10);
  file.SetPosition(0);
  file.WriteBuffer("\x01\0\0\0", 4);
  EXPECT_EQ(file.Position(), 4);
  char rest[6];
  file.ReadBuffer(rest, 6);
  EXPECT_EQ(std::string(rest, 6), "abcdef");
  file.Seek(0, SeekOrigin::kEnd);
  file.WriteBuffer("g", 1);
  file.Close();
  EXPECT_EQ(dir.Read("log.bin"), std::string("\x01\0\0\0abcdefg", 11));
}

TEST(FileStream, CreateEmptiesAnExistingFile) {
  TestDir dir;
  std::string path = dir.Write("old.txt", "old content");
  FileStream(path, FileMode::kCreate).Close();
  EXPECT_EQ(dir.Read("old.txt"), "");
}

TEST(FileStream, LargeBlocksBypassTheBuffer) {
  TestDir dir;
  std::string path = dir.path() + "big.bin";
  std::string block(300000, 'x');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i % 251);
  {
    FileStream out(path, FileMode::kCreate);
    out.WriteBuffer("h", 1);
    out.WriteBuffer(block.data(), static_cast<int32_t>(block.size()));
    out.Close();
  }
  FileStream in(path, FileMode::kOpenRead);
  std::string got(block.size() + 1, '\0');
  in.ReadBuffer(&got[0], 1);
  in.ReadBuffer(&got[1], static_cast<int32_t>(block.size()));
  EXPECT_EQ(got, "h" + block);
}

TEST(ForceDirectories, EmptyPathIsAnError) {
  try {
    ForceDirectories("");
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Unable to create directory");
  }
  TestDir dir;
  EXPECT_TRUE(ForceDirectories(dir.path() + "a\\b\\c\\"));
  EXPECT_TRUE(dir.Exists("a/b/c") || dir.Exists("a\\b\\c"));
}

}  // namespace
