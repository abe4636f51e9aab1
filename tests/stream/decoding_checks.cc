#include "decoding_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "test_util.h"

int32_t ChunkedStream::Read(void* buffer, int32_t count) {
  return MemoryStream::Read(buffer, std::min(count, chunk_));
}

std::string ReadToTheEnd(MyStreamFilter& filter, int32_t read_size) {
  std::string out;
  std::vector<char> buffer(static_cast<size_t>(read_size));
  for (int32_t n; (n = filter.Read(buffer.data(), read_size)) > 0;) out.append(buffer.data(), n);
  return out;
}

std::string DecodeAll(const OpenDecoder& open, const std::string& coded, int32_t source_chunk,
                      int32_t read_size) {
  std::unique_ptr<MyStreamFilter> filter = open(std::make_unique<ChunkedStream>(coded, source_chunk));
  return ReadToTheEnd(*filter, read_size);
}

std::string SomeContent(size_t size, unsigned start, const std::vector<std::string>& words) {
  std::mt19937 random(start);
  std::string out;
  while (out.size() < size) {
    if (random() % 4 == 0) {
      out += static_cast<char>(random());
    } else {
      out += words[random() % words.size()];
    }
  }
  out.resize(size);
  return out;
}

void ExpectEveryByteWhateverTheSourceAndReadSizes(const OpenDecoder& open, const std::string& coded,
                                                  const std::string& plain) {
  struct Case {
    int32_t source_chunk, read_size;
  };
  for (Case c : {Case{1, 1}, Case{1, 100000}, Case{7, 4096}, Case{1 << 20, 1},
                 Case{1 << 20, 1 << 20}, Case{13, 1 << 20}}) {
    SCOPED_TRACE(std::to_string(c.source_chunk) + " / " + std::to_string(c.read_size));
    EXPECT_EQ(DecodeAll(open, coded, c.source_chunk, c.read_size), plain);
  }
}

void ExpectEndsWithZeroAndRefusesWriting(MyStreamFilter& filter) {
  char buffer[16];
  EXPECT_EQ(filter.Read(buffer, 0), 0);
  EXPECT_EQ(filter.Read(buffer, -5), 0);
  EXPECT_EQ(filter.Read(buffer, 16), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(filter.Read(buffer, 16), 0);
  EXPECT_EQ(filter.Position(), 0);
  EXPECT_EQ(ErrorOf([&] { filter.Write("x", 1); }), "This filter does not support writing.");
}

void ExpectEveryChangedByteRefusedOrHarmlessAndEveryCutRefused(const OpenDecoder& open,
                                                               const std::string& coded,
                                                               const std::string& plain) {
  int refused = 0, harmless = 0;
  for (size_t at = 0; at < coded.size(); ++at) {
    for (int flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = coded;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      std::string decoded;
      std::string error = ErrorOf([&] { decoded = DecodeAll(open, damaged); });
      if (error.empty()) {
        EXPECT_EQ(decoded, plain) << "byte " << at << " ^ " << flip;
        ++harmless;
      } else {
        ++refused;
      }
    }
    EXPECT_NE(ErrorOf([&] { DecodeAll(open, coded.substr(0, at)); }), "") << "cut at " << at;
  }
  EXPECT_GT(refused, 50 * harmless);
}
