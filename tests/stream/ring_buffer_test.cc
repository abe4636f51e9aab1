#include "stream/ring_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::string Pattern(int n, int start = 0) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((start + i) * 7 + 3);
  return s;
}

// Moves the ring's indices to `at` while leaving it empty.
void AdvanceEmpty(RingBuffer& ring, int at) {
  std::string junk(at, 'j');
  ASSERT_EQ(ring.Write(junk.data(), at), at);
  ASSERT_EQ(ring.Read(&junk[0], at), at);
}

TEST(RingBuffer, FreshRingIsEmptyAndPopsZero) {
  auto ring = std::make_unique<RingBuffer>();
  EXPECT_FALSE(ring->HasData());
  EXPECT_FALSE(ring->IsFull());
  EXPECT_EQ(ring->GetCount(), 0);
  EXPECT_EQ(ring->PeekByte(), 0);
  EXPECT_EQ(ring->PopByte(), 0);
  EXPECT_EQ(ring->GetCount(), 0);
  EXPECT_EQ(ring->head(), 0);
}

TEST(RingBuffer, FullRingHoldsAll4096AndRefusesMore) {
  auto ring = std::make_unique<RingBuffer>();
  std::string data = Pattern(4096);
  EXPECT_EQ(ring->Write(data.data(), 4096), 4096);
  EXPECT_TRUE(ring->IsFull());
  EXPECT_EQ(ring->head(), ring->tail());
  EXPECT_EQ(ring->Write("x", 1), 0);
  ring->PushByte('y');
  EXPECT_EQ(ring->GetCount(), 4096);
  std::string out(4096, '\0');
  EXPECT_EQ(ring->Read(&out[0], 4096), 4096);
  EXPECT_EQ(out, data);  // the dropped byte did not overwrite anything
}

TEST(RingBuffer, WriteBeyondCapacityTakesOnlyTheRoom) {
  auto ring = std::make_unique<RingBuffer>();
  std::string data = Pattern(5000);
  EXPECT_EQ(ring->Write(data.data(), 5000), 4096);
  std::string out(5000, '\0');
  EXPECT_EQ(ring->Read(&out[0], 5000), 4096);
  EXPECT_EQ(out.substr(0, 4096), data.substr(0, 4096));
}

TEST(RingBuffer, WrapAroundSplitsAtTheEndOfStorage) {
  auto ring = std::make_unique<RingBuffer>();
  AdvanceEmpty(*ring, 4000);
  EXPECT_EQ(ring->head(), 4000);
  EXPECT_EQ(ring->tail(), 4000);
  std::string data = Pattern(200);
  EXPECT_EQ(ring->Write(data.data(), 200), 200);
  EXPECT_EQ(ring->tail(), 104);
  EXPECT_EQ(ring->PeekAt(95), static_cast<uint8_t>(data[95]));
  EXPECT_EQ(ring->PeekAt(96), static_cast<uint8_t>(data[96]));
  std::string out(300, '\0');
  EXPECT_EQ(ring->Read(&out[0], 300), 200);
  EXPECT_EQ(out.substr(0, 200), data);
  EXPECT_FALSE(ring->HasData());
  EXPECT_EQ(ring->head(), 104);
}

TEST(RingBuffer, ZeroAndNegativeCountsMoveNothing) {
  auto ring = std::make_unique<RingBuffer>();
  ring->Write("abc", 3);
  char out[4] = {};
  for (int32_t count : {0, -1, -4096}) {
    EXPECT_EQ(ring->Write("zz", count), 0);
    EXPECT_EQ(ring->Read(out, count), 0);
  }
  EXPECT_EQ(ring->GetCount(), 3);
  EXPECT_EQ(ring->head(), 0);
}

TEST(RingBuffer, PushOnAlmostFullThenPopGivesOldest) {
  auto ring = std::make_unique<RingBuffer>();
  std::string data = Pattern(4095);
  ring->Write(data.data(), 4095);
  ring->PushByte('N');
  EXPECT_TRUE(ring->IsFull());
  EXPECT_EQ(ring->PopByte(), static_cast<uint8_t>(data[0]));
  EXPECT_EQ(ring->GetCount(), 4095);
}

TEST(RingBuffer, ByteOperationsWrapAroundToo) {
  auto ring = std::make_unique<RingBuffer>();
  AdvanceEmpty(*ring, 4094);
  for (int i = 0; i < 5; ++i) ring->PushByte(static_cast<uint8_t>('a' + i));
  EXPECT_EQ(ring->tail(), 3);
  std::string out;
  while (ring->HasData()) out += static_cast<char>(ring->PopByte());
  EXPECT_EQ(out, "abcde");
  EXPECT_EQ(ring->head(), 3);
}

TEST(RingBuffer, SpansCoverTheContiguousRuns) {
  auto ring = std::make_unique<RingBuffer>();
  AdvanceEmpty(*ring, 4090);
  int32_t len;
  uint8_t* w = ring->WriteSpan(&len);
  EXPECT_EQ(len, 6);
  std::memcpy(w, "123456", 6);
  ring->Commit(6);
  w = ring->WriteSpan(&len);
  EXPECT_EQ(len, 4090);
  w[0] = '7';
  ring->Commit(1);
  ring->ReadSpan(&len);
  EXPECT_EQ(len, 6);
  ring->Consume(6);
  const uint8_t* r = ring->ReadSpan(&len);
  EXPECT_EQ(len, 1);
  EXPECT_EQ(*r, '7');
  ring->Consume(1);
  ring->ReadSpan(&len);
  EXPECT_EQ(len, 0);
}

TEST(RingBuffer, SeekPositionAndSizeReadZero) {
  auto ring = std::make_unique<RingBuffer>();
  ring->Write("abc", 3);
  EXPECT_EQ(ring->Seek(10, SeekOrigin::kBeginning), 0);
  EXPECT_EQ(ring->Position(), 0);
  EXPECT_EQ(ring->Size(), 0);
  EXPECT_EQ(ring->GetCount(), 3);
}

// Many interleaved reads and writes of varying sizes against a plain queue.
TEST(RingBuffer, BehavesLikeAQueueUnderRandomTraffic) {
  auto ring = std::make_unique<RingBuffer>();
  std::string model;
  uint32_t rnd = 12345;
  auto next = [&] { return rnd = rnd * 1103515245 + 12345, (rnd >> 8) % 5000; };
  int counter = 0;
  for (int step = 0; step < 2000; ++step) {
    int32_t n = static_cast<int32_t>(next());
    if (step % 2 == 0) {
      std::string data = Pattern(n, counter);
      counter += n;
      int32_t taken = ring->Write(data.data(), n);
      ASSERT_EQ(taken, std::min<int32_t>(n, 4096 - static_cast<int32_t>(model.size())));
      model += data.substr(0, taken);
    } else {
      std::string out(n, '\0');
      int32_t got = ring->Read(&out[0], n);
      ASSERT_EQ(got, std::min<int32_t>(n, static_cast<int32_t>(model.size())));
      ASSERT_EQ(out.substr(0, got), model.substr(0, got));
      model.erase(0, got);
    }
    ASSERT_EQ(ring->GetCount(), static_cast<int32_t>(model.size()));
    ASSERT_EQ(ring->tail(), (ring->head() + ring->GetCount()) % 4096);
  }
}

}  // namespace
