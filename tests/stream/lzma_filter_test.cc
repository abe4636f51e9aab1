#include "stream/lzma_decode_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lzma_streams.h"
#include "memory_stream.h"
#include "platform/errors.h"
#include "stream/archive_coding.h"
#include "test_util.h"

namespace {

// Bytes that compress somewhat: words from a small vocabulary, x86 call
// opcodes and noise.
std::string SomeContent(size_t size, unsigned start) {
  std::mt19937 random(start);
  const char* words[] = {"setup ", "archive ", "\xE8\x10\x20\x00\x00", "stream ", "zz"};
  std::string out;
  while (out.size() < size) {
    if (random() % 4 == 0) {
      out += static_cast<char>(random());
    } else {
      out += words[random() % 5];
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
                      int32_t read_size = 4096, uint64_t memory_limit = kLzmaMemoryLimit) {
  LzmaDecodeFilter filter(std::make_unique<ChunkedStream>(coded, source_chunk), memory_limit);
  std::string out;
  std::vector<char> buffer(static_cast<size_t>(read_size));
  for (int32_t n; (n = filter.Read(buffer.data(), read_size)) > 0;) out.append(buffer.data(), n);
  return out;
}

// 300,000 bytes: more than the filter's read-ahead and the decoder's
// buffers, so every refill and every partial read is crossed.
TEST(LzmaDecodeFilter, DeliversEveryByteWhateverTheSourceAndReadSizes) {
  const std::string plain = SomeContent(300000, 1);
  const std::string coded = LzmaStream(plain);
  ASSERT_FALSE(coded.empty());
  struct Case {
    int32_t source_chunk, read_size;
  };
  for (Case c : {Case{1, 1}, Case{1, 100000}, Case{7, 4096}, Case{1 << 20, 1},
                 Case{1 << 20, 1 << 20}, Case{13, 1 << 20}}) {
    SCOPED_TRACE(std::to_string(c.source_chunk) + " / " + std::to_string(c.read_size));
    EXPECT_EQ(DecodeAll(coded, c.source_chunk, c.read_size), plain);
  }
}

// What mkpkg writes and what a stream may carry besides: CRC-64 or
// CRC-32, empty.
TEST(LzmaDecodeFilter, DecodesEveryAcceptedKindOfStream) {
  const std::string plain = SomeContent(5000, 2);
  struct Case {
    const char* what;
    std::string coded;
    std::string plain;
  };
  const Case cases[] = {
      {"CRC-64", LzmaStream(plain), plain},
      {"CRC-32", LzmaStream(plain, LZMA_CHECK_CRC32), plain},
      {"no bytes", LzmaStream(""), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeAll(c.coded, 5), c.plain);
  }
}

TEST(LzmaDecodeFilter, EndsWithZeroAfterTheStreamAndReadsNothingForZero) {
  LzmaDecodeFilter filter(std::make_unique<MemoryStream>(LzmaStream("abc")));
  char buffer[16];
  EXPECT_EQ(filter.Read(buffer, 0), 0);
  EXPECT_EQ(filter.Read(buffer, -5), 0);
  EXPECT_EQ(filter.Read(buffer, 16), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(filter.Read(buffer, 16), 0);
  EXPECT_EQ(ErrorOf([&] { filter.Write("x", 1); }), "This filter does not support writing.");
}

// Everything that is not one whole stream with its check is refused with a
// message that says what is wrong; none of it reads as a short stream.
TEST(LzmaDecodeFilter, RefusesWhatIsNotOneWholeCheckedStream) {
  const std::string stream = LzmaStream(SomeContent(5000, 3));
  const std::string padding(4, '\0');  // allowed between streams by the format, not here
  struct Case {
    const char* what;
    std::string coded;
    std::string error;
  };
  const Case cases[] = {
      {"empty", "", "damaged LZMA data: it is empty"},
      {"magic only", stream.substr(0, 6), "damaged LZMA data: it ends before its stream does"},
      {"cut in the middle", stream.substr(0, stream.size() / 2),
       "damaged LZMA data: it ends before its stream does"},
      {"cut before the footer", stream.substr(0, stream.size() - 12),
       "damaged LZMA data: it ends before its stream does"},
      {"without a check", LzmaStream("abc", LZMA_CHECK_NONE),
       "damaged LZMA data: the stream carries no check"},
      {"data after the stream", stream + "x",
       "damaged LZMA data: more data follows the end of its stream"},
      {"stream padding", stream + padding,
       "damaged LZMA data: more data follows the end of its stream"},
      {"a second stream", stream + LzmaStream("abc"),
       "damaged LZMA data: more data follows the end of its stream"},
      {"not a stream", "plain text, no stream",
       "damaged LZMA data: it does not begin with an xz stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf([&] { DecodeAll(c.coded); }), c.error);
  }
}

// Every changed byte is refused, or changed nothing that is decoded (the
// stream header's and blocks' padding, which the format leaves unchecked
// in places, and the range coder's first byte, which it ignores). A cut is
// always refused.
TEST(LzmaDecodeFilter, EveryChangedByteIsRefusedOrHarmlessAndEveryCutIsRefused) {
  const std::string plain = SomeContent(2000, 4);
  const std::string stream = LzmaStream(plain);
  int refused = 0, harmless = 0;
  for (size_t at = 0; at < stream.size(); ++at) {
    for (int flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = stream;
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
    EXPECT_NE(ErrorOf([&] { DecodeAll(stream.substr(0, at)); }), "") << "cut at " << at;
  }
  EXPECT_GT(refused, 50 * harmless);
}

TEST(LzmaDecodeFilter, DictionaryAboveTheMemoryLimitIsRefused) {
  const std::string plain = SomeContent(1000, 5);
  // 64 MiB, the most mkpkg writes, fits; 96 MiB and 1 GiB do not.
  EXPECT_EQ(DecodeAll(LzmaStreamWithDictionary(plain, 64u << 20)), plain);
  EXPECT_EQ(ErrorOf([&] { DecodeAll(LzmaStreamWithDictionary(plain, 96u << 20)); }),
            "the LZMA data needs 97 MiB of memory to decode; at most 65 MiB are allowed");
  EXPECT_EQ(ErrorOf([&] { DecodeAll(LzmaStreamWithDictionary(plain, 1u << 30)); }),
            "the LZMA data needs 1025 MiB of memory to decode; at most 65 MiB are allowed");
  // A reader may set a lower limit, never a higher one.
  EXPECT_EQ(ErrorOf([&] { DecodeAll(LzmaStreamWithDictionary(plain, 2u << 20), 1 << 30, 4096,
                                    1u << 20); }),
            "the LZMA data needs 3 MiB of memory to decode; at most 1 MiB are allowed");
  EXPECT_EQ(ErrorOf([&] { DecodeAll(LzmaStreamWithDictionary(plain, 96u << 20), 1 << 30, 4096,
                                    1ull << 40); }),
            "the LZMA data needs 97 MiB of memory to decode; at most 65 MiB are allowed");
}

}  // namespace
