#include "stream/lzma_decode_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decoding_checks.h"
#include "lzma_streams.h"
#include "memory_stream.h"
#include "platform/errors.h"
#include "stream/archive_coding.h"
#include "test_util.h"

namespace {

std::string SomeContent(size_t size, unsigned start) {
  // x86 call opcodes among the words
  return ::SomeContent(size, start, {"setup ", "archive ", "\xE8\x10\x20\x00\x00", "stream ", "zz"});
}

std::unique_ptr<MyStreamFilter> OpenLzma(std::unique_ptr<Stream> source) {
  return std::make_unique<LzmaDecodeFilter>(std::move(source));
}

std::string DecodeAll(const std::string& coded, int32_t source_chunk = 1 << 30,
                      int32_t read_size = 4096, uint64_t memory_limit = kLzmaMemoryLimit) {
  LzmaDecodeFilter filter(std::make_unique<ChunkedStream>(coded, source_chunk), memory_limit);
  return ReadToTheEnd(filter, read_size);
}

// 300,000 bytes: more than the filter's read-ahead and the decoder's
// buffers, so every refill and every partial read is crossed.
TEST(LzmaDecodeFilter, DeliversEveryByteWhateverTheSourceAndReadSizes) {
  const std::string plain = SomeContent(300000, 1);
  const std::string coded = LzmaStream(plain);
  ASSERT_FALSE(coded.empty());
  ExpectEveryByteWhateverTheSourceAndReadSizes(OpenLzma, coded, plain);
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
  ExpectEndsWithZeroAndRefusesWriting(filter);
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
  ExpectEveryChangedByteRefusedOrHarmlessAndEveryCutRefused(OpenLzma, LzmaStream(plain), plain);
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
