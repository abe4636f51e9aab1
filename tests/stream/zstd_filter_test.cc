#include "stream/zstd_decode_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decoding_checks.h"
#include "memory_stream.h"
#include "platform/errors.h"
#include "stream/archive_coding.h"
#include "lzma_streams.h"
#include "test_util.h"
#include "zstd_frames.h"

namespace {

std::string SomeContent(size_t size, unsigned start) {
  return ::SomeContent(size, start,
                       {"setup ", "archive ", "window ", "frame ", std::string("\0\1\2\3", 4), "zz"});
}

std::unique_ptr<MyStreamFilter> OpenZstd(std::unique_ptr<Stream> source) {
  return std::make_unique<ZstdDecodeFilter>(std::move(source));
}

std::string DecodeAll(const std::string& coded) { return ::DecodeAll(OpenZstd, coded); }

TEST(ZstdDecodeFilter, DeliversEveryByteWhateverTheSourceAndReadSizes) {
  const std::string plain = SomeContent(300000, 1);
  ExpectEveryByteWhateverTheSourceAndReadSizes(OpenZstd, ZstdFrame(plain), plain);
}

TEST(ZstdDecodeFilter, EndsWithZeroAfterTheFrameAndReadsNothingForZero) {
  ZstdDecodeFilter filter(std::make_unique<MemoryStream>(ZstdFrame("abc")));
  ExpectEndsWithZeroAndRefusesWriting(filter);
}

// Everything that is not one whole frame with its checksum is refused with
// a message that says what is wrong; none of it reads as a short stream.
TEST(ZstdDecodeFilter, RefusesWhatIsNotOneWholeCheckedFrame) {
  const std::string frame = ZstdFrame(SomeContent(5000, 2));
  std::string unused_bit = frame;
  unused_bit[4] = static_cast<char>(unused_bit[4] | 0x10);
  struct Case {
    const char* what;
    std::string coded;
    std::string error;
  };
  const Case cases[] = {
      {"empty", "", "damaged Zstandard data: it is empty"},
      {"magic only", frame.substr(0, 4), "damaged Zstandard data: it ends before its frame does"},
      {"cut in the middle", frame.substr(0, frame.size() / 2),
       "damaged Zstandard data: it ends before its frame does"},
      {"without its checksum", ZstdFrame("abc", false),
       "damaged Zstandard data: the frame carries no checksum"},
      {"data after the frame", frame + "x",
       "damaged Zstandard data: more data follows the end of its frame"},
      {"a second frame", frame + ZstdFrame("abc"),
       "damaged Zstandard data: more data follows the end of its frame"},
      {"the unused header bit", unused_bit,
       "damaged Zstandard data: the frame header has its unused bit set"},
      {"not a frame", "plain text, no frame",
       "damaged Zstandard data: it does not begin with a Zstandard frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf([&] { DecodeAll(c.coded); }), c.error);
  }
}

// A changed byte is refused, or it changed nothing that is decoded: the
// entropy-coded parts of a block have padding bits and unused table bits
// that no decoder reads, and the frame's checksum covers the decoded bytes,
// not the coded ones. A cut is always refused.
TEST(ZstdDecodeFilter, EveryChangedByteIsRefusedOrHarmlessAndEveryCutIsRefused) {
  const std::string plain = SomeContent(2000, 3);
  ExpectEveryChangedByteRefusedOrHarmlessAndEveryCutRefused(OpenZstd, ZstdFrame(plain), plain);
}

TEST(ZstdDecodeFilter, WindowAboveTheLimitIsRefused) {
  // 2^(10 + exponent) bytes: exponent 17 is the 128 MiB limit.
  EXPECT_EQ(DecodeAll(EmptyFrameWithWindow(17)), "");
  EXPECT_EQ(ErrorOf([&] { DecodeAll(EmptyFrameWithWindow(17, 1)); }),
            "the Zstandard data needs a window of 144 MiB; at most 128 MiB are allowed");
  EXPECT_EQ(ErrorOf([&] { DecodeAll(EmptyFrameWithWindow(21)); }),
            "the Zstandard data needs a window of 2048 MiB; at most 128 MiB are allowed");
  // Beyond what the library itself could ever decode.
  EXPECT_EQ(ErrorOf([&] { DecodeAll(EmptyFrameWithWindow(31)); }),
            "the Zstandard data needs a window of more than 128 MiB; at most 128 MiB are allowed");
  // A reader may set a lower limit.
  ZstdDecodeFilter low(std::make_unique<MemoryStream>(EmptyFrameWithWindow(11)), 20);
  char byte;
  EXPECT_EQ(ErrorOf([&] { low.Read(&byte, 1); }),
            "the Zstandard data needs a window of 2 MiB; at most 1 MiB are allowed");
}

// The coding is told by the first four bytes alone.
TEST(ArchiveCoding, TheMagicNumberChoosesTheDecoder) {
  struct Case {
    std::string coded;
    std::string decoded;
  };
  const Case cases[] = {
      {ZstdFrame("zstd bytes"), "zstd bytes"},
      {LzmaStream("xz bytes"), "xz bytes"},
      {std::string("\x83\x41", 2), "AAA"},
      {std::string("\x03" "abc", 4), "abc"},
      {"", ""},
      {std::string("\x28\xB5\x2F", 3), ""},  // too short for a frame: run-length
  };
  for (const Case& c : cases) {
    std::unique_ptr<MyStreamFilter> decoded =
        OpenArchiveDecoder(std::make_unique<ChunkedStream>(c.coded, 1));
    std::string out;
    char buffer[64];
    for (int32_t n; (n = decoded->Read(buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    EXPECT_EQ(out, c.decoded);
  }
  EXPECT_EQ(CodingOfHead(std::string("\x28\xB5\x2F\xFD", 4)), ArchiveCoding::kZstd);
  EXPECT_EQ(CodingOfHead(std::string("\x28\xB5\x2F\xFC", 4)), ArchiveCoding::kRunLength);
  EXPECT_EQ(CodingOfHead(std::string("\xFD" "7zXZ\0", 6)), ArchiveCoding::kLzma);
  // Five bytes of the six, or one of them changed: run-length.
  EXPECT_EQ(CodingOfHead(std::string("\xFD" "7zXZ", 5)), ArchiveCoding::kRunLength);
  EXPECT_EQ(CodingOfHead(std::string("\xFD" "7zXZ\1", 6)), ArchiveCoding::kRunLength);
}

}  // namespace
