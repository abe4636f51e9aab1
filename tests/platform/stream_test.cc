#include "platform/stream.h"

#include <gtest/gtest.h>

#include "memory_stream.h"
#include "platform/errors.h"

namespace {

// A stream that cannot seek, as filters are: Position and Size read 0.
class NoSeekStream : public MemoryStream {
 public:
  using MemoryStream::MemoryStream;
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
};

TEST(Stream, CopyFromMovesExactlyTheCount) {
  MemoryStream source(std::string(200000, 'a') + "tail");
  MemoryStream target;
  EXPECT_EQ(target.CopyFrom(source, 200000), 200000);
  EXPECT_EQ(target.bytes(), std::string(200000, 'a'));
  EXPECT_EQ(source.Position(), 200000);
}

TEST(Stream, CopyFromShortSourceRaisesReadError) {
  MemoryStream source("abc");
  MemoryStream target;
  EXPECT_THROW(target.CopyFrom(source, 4), EReadError);
}

TEST(Stream, CopyFromZeroTakesTheWholeSeekableSource) {
  MemoryStream source("abcdef");
  char skip[2];
  source.ReadBuffer(skip, 2);
  MemoryStream target;
  EXPECT_EQ(target.CopyFrom(source, 0), 6);
  EXPECT_EQ(target.bytes(), "abcdef");
}

TEST(Stream, CopyFromZeroOfAnUnseekableSourceCopiesNothing) {
  NoSeekStream source("abcdef");
  MemoryStream target;
  EXPECT_EQ(target.CopyFrom(source, 0), 0);
  EXPECT_EQ(source.reads(), 0);
  EXPECT_EQ(source.Position(), 0);
  EXPECT_EQ(source.Size(), 0);
}

TEST(Stream, ShortWriteRaisesWriteError) {
  MemoryStream target;
  target.set_limit(3);
  try {
    target.WriteBuffer("abcd", 4);
    FAIL() << "no error";
  } catch (const EWriteError& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
}

}  // namespace
