// A Zstandard frame whose tail is stored as raw blocks: the reader and the
// library read it back byte for byte, its checksum is checked, and a stored
// tail asks for no larger window than the coded head.
#include "tools/mkpkg/zstd_storing_stream.h"

#include <gtest/gtest.h>

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_getFrameHeader
#include <zstd.h>

#include <memory>
#include <random>
#include <string>

#include "platform/stream.h"
#include "stream/zstd_decode_filter.h"
#include "tools/mkpkg/xxhash64.h"

namespace {

class StringSink : public Stream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override {
    bytes.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    return count;
  }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
  std::string bytes;
};

class StringSource : public Stream {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  int32_t Read(void* buffer, int32_t count) override {
    size_t n = std::min(bytes_.size() - at_, static_cast<size_t>(count));
    bytes_.copy(static_cast<char*>(buffer), n, at_);
    at_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

// Text that codes well, then random bytes that do not (as a coded archive).
std::string Content(size_t text, size_t random) {
  std::string s;
  while (s.size() < text) s += "setup.ini tools.ini logo.bmp [locale] 1=Next 2=Cancel\n";
  s.resize(text);
  std::mt19937 gen(7);
  for (size_t i = 0; i < random; ++i) s += static_cast<char>(gen());
  return s;
}

std::string Store(const std::string& content, int64_t stored, size_t piece) {
  StringSink sink;
  ZstdEncodeOptions options;
  options.level = 3;
  options.workers = 0;
  options.content_size = static_cast<int64_t>(content.size());
  ZstdStoringStream stream(sink, options, stored);
  for (size_t at = 0; at < content.size(); at += piece) {
    stream.WriteBuffer(content.data() + at,
                       static_cast<int32_t>(std::min(piece, content.size() - at)));
  }
  stream.Finish();
  return sink.bytes;
}

std::string ReadAll(const std::string& frame) {
  ZstdDecodeFilter filter(std::make_unique<StringSource>(frame));
  std::string out;
  char buffer[7000];
  for (int32_t n; (n = filter.Read(buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  return out;
}

TEST(Xxh64, EmptyInputHasTheKnownHash) { EXPECT_EQ(Xxh64().Digest(), 0xEF46DB3751D8E999ull); }

// Sizes around the 32-byte stripes of the hash and the 128 KiB raw blocks,
// written in pieces that cross the head's end at various places.
TEST(ZstdStoringStream, ReadsBackWithItsChecksumAndContentSize) {
  struct Case {
    size_t text, random;
    int64_t stored;
    size_t piece;
  };
  for (const Case& c : {Case{4, 1, 1, 1}, Case{100, 31, 31, 7}, Case{5000, 33, 40, 4096},
                        Case{5000, 128 * 1024, 128 * 1024, 1 << 20},
                        Case{200000, 3 * 128 * 1024 + 5, 3 * 128 * 1024 + 5, 65536},
                        Case{70000, 256 * 1024, 256 * 1024 + 1000, 999}}) {
    SCOPED_TRACE(std::to_string(c.text) + "+" + std::to_string(c.random));
    const std::string content = Content(c.text, c.random);
    const std::string frame = Store(content, c.stored, c.piece);
    EXPECT_EQ(ReadAll(frame), content);
    EXPECT_EQ(ZSTD_getFrameContentSize(frame.data(), frame.size()), content.size());
    // The library's own one-shot decoder agrees, checksum included.
    std::string out(content.size() + 1, '\0');
    EXPECT_EQ(ZSTD_decompress(&out[0], out.size(), frame.data(), frame.size()), content.size());
  }
}

TEST(ZstdStoringStream, StoredTailNeedsNoLargerWindow) {
  const std::string content = Content(3000, 3 << 20);
  const std::string frame = Store(content, 3 << 20, 1 << 16);
  ZSTD_frameHeader header;
  ASSERT_EQ(ZSTD_getFrameHeader(&header, frame.data(), frame.size()), 0u);
  EXPECT_EQ(header.windowSize, 128u * 1024);
  EXPECT_TRUE(header.checksumFlag);
  // Stored, not coded: a few bytes of block headers over the content.
  EXPECT_LT(frame.size(), content.size());
  EXPECT_GT(frame.size(), (3u << 20) + 3 * 24);
}

TEST(ZstdStoringStream, ChangedStoredByteFailsTheChecksum) {
  const std::string content = Content(3000, 1000);
  std::string frame = Store(content, 1000, 512);
  frame[frame.size() - 10] ^= 1;
  EXPECT_THROW(ReadAll(frame), ZstdDataError);
}

TEST(ZstdStoringStream, RefusesTooFewBytes) {
  StringSink sink;
  ZstdEncodeOptions options;
  options.workers = 0;
  options.content_size = 100;
  ZstdStoringStream stream(sink, options, 50);
  stream.WriteBuffer(Content(60, 0).data(), 60);
  EXPECT_THROW(stream.Finish(), Exception);
}

}  // namespace
