#include "stream/zstd_decode_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "memory_stream.h"
#include "platform/errors.h"
#include "stream/archive_coding.h"
#include "lzma_streams.h"
#include "test_util.h"
#include "zstd_frames.h"

namespace {

// Bytes that compress somewhat: words from a small vocabulary and noise.
std::string SomeContent(size_t size, unsigned start) {
  std::mt19937 random(start);
  const char* words[] = {"setup ", "archive ", "window ", "frame ", "\x00\x01\x02\x03", "zz"};
  std::string out;
  while (out.size() < size) {
    if (random() % 4 == 0) {
      out += static_cast<char>(random());
    } else {
      out += words[random() % 6];
    }
  }
  out.resize(size);
  return out;
}

// A source that hands out at most `chunk` bytes per Read.
class ChunkedStream : public MemoryStream {
 public:
  ChunkedStream(std::string bytes, int32_t chunk) : MemoryStream(std::move(bytes)), chunk_(chunk) {}
  int32_t Read(void* buffer, int32_t count) override {
    return MemoryStream::Read(buffer, std::min(count, chunk_));
  }

 private:
  int32_t chunk_;
};

std::string DecodeAll(const std::string& coded, int32_t source_chunk = 1 << 30,
                      int32_t read_size = 4096) {
  ZstdDecodeFilter filter(std::make_unique<ChunkedStream>(coded, source_chunk));
  std::string out;
  std::vector<char> buffer(static_cast<size_t>(read_size));
  for (int32_t n; (n = filter.Read(buffer.data(), read_size)) > 0;) out.append(buffer.data(), n);
  return out;
}

TEST(ZstdDecodeFilter, DeliversEveryByteWhateverTheSourceAndReadSizes) {
  const std::string plain = SomeContent(300000, 1);
  const std::string coded = ZstdFrame(plain);
  struct Case {
    int32_t source_chunk, read_size;
  };
  for (Case c : {Case{1, 1}, Case{1, 100000}, Case{7, 4096}, Case{1 << 20, 1},
                 Case{1 << 20, 1 << 20}, Case{13, 1 << 20}}) {
    SCOPED_TRACE(std::to_string(c.source_chunk) + " / " + std::to_string(c.read_size));
    EXPECT_EQ(DecodeAll(coded, c.source_chunk, c.read_size), plain);
  }
}

TEST(ZstdDecodeFilter, EndsWithZeroAfterTheFrameAndReadsNothingForZero) {
  ZstdDecodeFilter filter(std::make_unique<MemoryStream>(ZstdFrame("abc")));
  char buffer[16];
  EXPECT_EQ(filter.Read(buffer, 0), 0);
  EXPECT_EQ(filter.Read(buffer, -5), 0);
  EXPECT_EQ(filter.Read(buffer, 16), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(filter.Read(buffer, 16), 0);
  EXPECT_EQ(filter.Position(), 0);
  EXPECT_EQ(ErrorOf([&] { filter.Write("x", 1); }), "This filter does not support writing.");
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
  const std::string frame = ZstdFrame(plain);
  int refused = 0, harmless = 0;
  for (size_t at = 0; at < frame.size(); ++at) {
    for (int flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = frame;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      std::string decoded;
      std::string error = ErrorOf([&] { decoded = DecodeAll(damaged); });
      if (error.empty()) {
        EXPECT_EQ(decoded, plain) << "byte " << at << " ^ " << flip;
        ++harmless;
      } else {
        ++refused;
      }
    }
    EXPECT_NE(ErrorOf([&] { DecodeAll(frame.substr(0, at)); }), "") << "cut at " << at;
  }
  // Nearly every change is refused; the rest were checked above.
  EXPECT_GT(refused, 50 * harmless);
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
