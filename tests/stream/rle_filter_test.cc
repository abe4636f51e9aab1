#include "stream/stream_rle.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "memory_stream.h"
#include "platform/errors.h"
#include "stream/rle_packet.h"

namespace {

std::string Hex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 3) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

// The packet format decoded the plain way, as the filter must deliver it:
// whole packets only, an incomplete last one dropped.
std::string ReferenceDecode(const std::string& coded) {
  std::string out;
  size_t i = 0;
  while (i + 2 <= coded.size()) {
    uint8_t control = static_cast<uint8_t>(coded[i]);
    size_t n = RleCount(control);
    if (IsRleRepeat(control)) {
      out.append(n, coded[i + 1]);
      i += 2;
    } else {
      if (i + 1 + n > coded.size()) break;
      out.append(coded, i + 1, n);
      i += 1 + n;
    }
  }
  return out;
}

struct Filter {
  explicit Filter(const std::string& coded) {
    auto stream = std::make_unique<MemoryStream>(coded);
    source = stream.get();
    filter = std::make_unique<RLEdecodeFilter>(std::move(stream));
  }
  // Reads everything, count bytes per Read.
  std::string ReadAll(int32_t count) {
    std::string out;
    std::vector<char> buf(count);
    for (;;) {
      int32_t got = filter->Read(buf.data(), count);
      EXPECT_GE(got, 0);
      EXPECT_LE(got, count);
      out.append(buf.data(), got);
      if (got < count) break;
    }
    return out;
  }
  MemoryStream* source;
  std::unique_ptr<RLEdecodeFilter> filter;
};

struct Example {
  const char* coded;
  std::string decoded;
};

TEST(RLEdecodeFilter, DecodesTheExamples) {
  std::string lit127;
  for (int i = 0; i < 127; ++i) lit127 += static_cast<char>(i * 3);
  const std::vector<std::pair<std::string, std::string>> examples = {
      {Hex("83 41"), Hex("41 41 41")},
      {Hex("03 61 62 63"), "abc"},
      {Hex("02 48 69 84 21"), Hex("48 69 21 21 21 21")},
      {Hex("81 00"), std::string(1, '\0')},
      {Hex("FF 20"), std::string(127, ' ')},
      {"\x7F" + lit127, lit127},
      {Hex("04 02 00 00 00"), Hex("02 00 00 00")},
      {Hex("01 02 83 00"), Hex("02 00 00 00")},
      {Hex("80 41 01 42"), "B"},
      {Hex("00 01 42"), "B"},
      // Edge cases: nothing, incomplete packets, a trailing lone 00.
      {"", ""},
      {Hex("03 61 62"), ""},
      {Hex("02 48 69 05 61"), "Hi"},
      {Hex("02 48 69 85"), "Hi"},
      {Hex("81 41 00"), "A"},
      {Hex("80"), ""},
  };
  for (const auto& [coded, decoded] : examples) {
    for (int32_t count : {1, 3, 10, 4096}) {
      Filter f(coded);
      EXPECT_EQ(f.ReadAll(count), decoded) << "coded size " << coded.size() << " count " << count;
      char more;
      EXPECT_EQ(f.filter->Read(&more, 1), 0);
    }
  }
}

TEST(RLEdecodeFilter, LongRepeatRunAcrossManyReadSizes) {
  std::string coded;
  for (int i = 0; i < 100; ++i) coded += Hex("FF 20");
  for (int32_t count : {1, 2, 126, 127, 128, 4095, 4096, 4097, 12700, 20000}) {
    Filter f(coded);
    EXPECT_EQ(f.ReadAll(count), std::string(12700, ' ')) << count;
  }
}

TEST(RLEdecodeFilter, LiteralPacketsStraddleTheReadAheadWindow) {
  std::string coded, decoded;
  for (int p = 0; p < 100; ++p) {
    coded += '\x7F';
    for (int i = 0; i < 127; ++i) {
      char c = static_cast<char>(p * 131 + i);
      coded += c;
      decoded += c;
    }
  }
  for (int32_t count : {1, 5, 127, 1000, 4096, 100000}) {
    Filter f(coded);
    EXPECT_EQ(f.ReadAll(count), decoded) << count;
  }
}

TEST(RLEdecodeFilter, ZeroCountReadTouchesNothing) {
  Filter f(Hex("83 41"));
  char buf[4];
  EXPECT_EQ(f.filter->Read(buf, 0), 0);
  EXPECT_EQ(f.filter->Read(buf, -5), 0);
  EXPECT_EQ(f.source->reads(), 0);
  EXPECT_EQ(f.filter->Read(buf, 4), 3);
}

// A read-ahead window full of packets that yield nothing must not end the
// stream while the source still holds data.
TEST(RLEdecodeFilter, CountZeroPacketsDoNotEndTheStreamEarly) {
  for (const std::string& empty : {Hex("80 41"), Hex("00")}) {
    std::string coded;
    while (coded.size() < 3 * 4096) coded += empty;
    coded += Hex("82 5A");
    Filter f(coded);
    EXPECT_EQ(f.ReadAll(7), "ZZ");
  }
}

TEST(RLEdecodeFilter, WriteIsRefusedWithItsOwnText) {
  Filter f(Hex("83 41"));
  try {
    f.filter->Write("x", 1);
    FAIL() << "no exception";
  } catch (const EWriteError& e) {
    EXPECT_STREQ(e.what(), "This filter does not support writing.");
  }
}

TEST(RLEdecodeFilter, ReadIsRefusedInTheWritingDirection) {
  auto filter = RLEdecodeFilter::ForWriting(std::make_unique<MemoryStream>());
  char c;
  try {
    filter->Read(&c, 1);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "This filter does not support reading");
  }
}

TEST(RLEdecodeFilter, SeekPositionSizeAndCopyFromZeroLeaveTheStreamAlone) {
  Filter f(Hex("02 48 69 83 41"));
  EXPECT_EQ(f.filter->Position(), 0);
  EXPECT_EQ(f.filter->Size(), 0);
  char c;
  ASSERT_EQ(f.filter->Read(&c, 1), 1);
  EXPECT_EQ(f.filter->Seek(0, SeekOrigin::kBeginning), 0);
  EXPECT_EQ(f.filter->Position(), 0);
  MemoryStream out;
  EXPECT_EQ(out.CopyFrom(*f.filter, 0), 0);
  EXPECT_EQ(out.bytes(), "");
  EXPECT_EQ(f.ReadAll(10), "iAAA");
}

TEST(RLEdecodeFilter, ExactReadsPastTheEndFailWithStreamReadError) {
  Filter f(Hex("02 48 69"));
  char buf[3];
  try {
    f.filter->ReadBuffer(buf, 3);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
}

class FailingStream : public Stream {
 public:
  int32_t Read(void*, int32_t) override { throw EReadError("disk on fire"); }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
};

TEST(RLEdecodeFilter, SourceErrorsPassThroughAndDestructionStaysQuiet) {
  auto filter = std::make_unique<RLEdecodeFilter>(std::make_unique<FailingStream>());
  char c;
  EXPECT_THROW(
      {
        try {
          filter->Read(&c, 1);
        } catch (const EReadError& e) {
          EXPECT_STREQ(e.what(), "disk on fire");
          throw;
        }
      },
      EReadError);
  filter.reset();  // flushes again, which fails again: must not escape
}

// Random coded streams (count-0 packets and cut-off endings included)
// decoded with random read sizes match the plain decoding.
TEST(RLEdecodeFilter, RandomStreamsMatchThePlainDecoding) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string coded;
    int packets = static_cast<int>(rng() % 400);
    for (int p = 0; p < packets; ++p) {
      uint8_t control = static_cast<uint8_t>(rng());
      if (rng() % 4 != 0 && RleCount(control) == 0) control |= 1;
      coded += static_cast<char>(control);
      size_t body = IsRleRepeat(control) ? 1 : RleCount(control);
      for (size_t i = 0; i < body; ++i) coded += static_cast<char>(rng() % 3);
    }
    coded.resize(coded.size() - std::min<size_t>(coded.size(), rng() % 3));
    std::string expected = ReferenceDecode(coded);
    Filter f(coded);
    std::string got;
    for (;;) {
      int32_t count = static_cast<int32_t>(1 + rng() % (rng() % 2 ? 8 : 9000));
      std::vector<char> buf(count);
      int32_t n = f.filter->Read(buf.data(), count);
      got.append(buf.data(), n);
      if (n < count) break;
    }
    ASSERT_EQ(got, expected) << "round " << round;
  }
}

TEST(RLEdecodeFilter, WritingDirectionDecodesIntoTheSink) {
  std::mt19937 rng(11);
  std::string coded;
  for (int p = 0; p < 300; ++p) {
    uint8_t control = static_cast<uint8_t>(rng() | 1);
    coded += static_cast<char>(control);
    size_t body = IsRleRepeat(control) ? 1 : RleCount(control);
    for (size_t i = 0; i < body; ++i) coded += static_cast<char>(rng());
  }
  auto sink = std::make_unique<MemoryStream>();
  MemoryStream* out = sink.get();
  auto filter = RLEdecodeFilter::ForWriting(std::move(sink));
  for (size_t i = 0; i < coded.size(); i += 1000) {
    int32_t n = static_cast<int32_t>(std::min<size_t>(1000, coded.size() - i));
    ASSERT_EQ(filter->Write(coded.data() + i, n), n);
  }
  filter->Flush();
  EXPECT_EQ(out->bytes(), ReferenceDecode(coded));
}

TEST(RLEdecodeFilter, FlushAsyncRunsOnAThreadAndReportsDone) {
  auto sink = std::make_unique<MemoryStream>();
  MemoryStream* out = sink.get();
  auto filter = RLEdecodeFilter::ForWriting(std::move(sink));
  std::string coded = Hex("83 41 02 62 63");
  ASSERT_EQ(filter->Write(coded.data(), 5), 5);
  filter->FlushAsync();
  while (!filter->IsDone()) std::this_thread::yield();
  EXPECT_EQ(out->bytes(), "AAAbc");
}

TEST(RLEdecodeFilter, FreeingTheFilterFreesItsSource) {
  struct Tracked : MemoryStream {
    explicit Tracked(bool* freed) : MemoryStream(Hex("81 41")), freed(freed) {}
    ~Tracked() override { *freed = true; }
    bool* freed;
  };
  bool freed = false;
  auto filter = std::make_unique<RLEdecodeFilter>(std::make_unique<Tracked>(&freed));
  EXPECT_FALSE(freed);
  filter.reset();
  EXPECT_TRUE(freed);
}

}  // namespace
