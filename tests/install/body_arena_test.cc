// The arena must never hand out room that a body still holds, must use the
// room given back (out of order too) once the bodies before it are back,
// and must always have room when nothing is taken.
#include "install/body_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Taken {
  char* at;
  size_t size;
};

bool Overlap(const Taken& a, const Taken& b) {
  const size_t a_size = std::max<size_t>(a.size, 1), b_size = std::max<size_t>(b.size, 1);
  return a.at < b.at + b_size && b.at < a.at + a_size;
}

TEST(BodyArena, RoomComesBackInTheOrderTaken) {
  BodyArena arena(100);
  char* a = arena.Take(40);
  char* b = arena.Take(40);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(arena.Take(30), nullptr) << "only 20 bytes left at the end";
  // b back before a: its room lies behind a, which still holds the tail.
  arena.GiveBack(b);
  EXPECT_EQ(arena.Take(30), nullptr);
  // a back: the ring is empty and starts again at its beginning.
  arena.GiveBack(a);
  EXPECT_TRUE(arena.empty());
  EXPECT_EQ(arena.Take(100), a);
}

TEST(BodyArena, WrapsToTheStartWhenTheEndIsTooShort) {
  BodyArena arena(100);
  char* a = arena.Take(50);
  char* b = arena.Take(30);
  arena.GiveBack(a);
  // 20 bytes at the end, 50 at the start: 40 go to the start.
  char* c = arena.Take(40);
  EXPECT_EQ(c, a);
  // Wrapped: only the 10 bytes between c's end and b remain.
  EXPECT_EQ(arena.Take(11), nullptr);
  char* d = arena.Take(10);
  EXPECT_EQ(d, a + 40);
  arena.GiveBack(b);
  arena.GiveBack(c);
  arena.GiveBack(d);
  EXPECT_TRUE(arena.empty());
}

TEST(BodyArena, EmptyBodiesHaveAddressesOfTheirOwn) {
  BodyArena arena(4);
  char* a = arena.Take(0);
  char* b = arena.Take(0);
  EXPECT_NE(a, b);
  arena.GiveBack(b);
  arena.GiveBack(a);
  EXPECT_TRUE(arena.empty());
  EXPECT_EQ(arena.Take(5), nullptr) << "more than the capacity never fits";
}

// Random sizes given back in random order, as two writing threads do: no
// two bodies held at once share a byte, every body lies inside the block,
// and an empty arena takes any body up to its capacity.
TEST(BodyArena, BodiesHeldAtOnceNeverShareAByte) {
  constexpr size_t kCapacity = 1000;
  BodyArena arena(kCapacity);
  std::mt19937 random(7);
  std::vector<Taken> held;
  char* const block = arena.Take(0);  // an empty arena starts at its beginning
  arena.GiveBack(block);
  for (int step = 0; step < 20000; ++step) {
    const bool take = held.empty() || random() % 3 != 0;
    if (take) {
      const size_t size = random() % 300;
      char* at = arena.Take(size);
      if (held.empty()) {
        ASSERT_NE(at, nullptr) << "step " << step;
      }
      if (!at) continue;
      const Taken body{at, size};
      ASSERT_GE(at, block);
      ASSERT_LE(at + std::max<size_t>(size, 1), block + kCapacity);
      for (const Taken& other : held) ASSERT_FALSE(Overlap(body, other)) << "step " << step;
      held.push_back(body);
    } else {
      const size_t i = random() % held.size();
      arena.GiveBack(held[i].at);
      held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
      EXPECT_EQ(arena.empty(), held.empty());
    }
  }
}

}  // namespace
