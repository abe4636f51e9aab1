#include "tools/mkpkg/rle_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "memory_stream.h"
#include "stream/rle_packet.h"
#include "stream/stream_rle.h"

namespace {

std::string Encode(const std::string& input, size_t window = RleEncodeStream::kDefaultWindow,
                   int64_t* forced_cuts = nullptr) {
  MemoryStream out;
  RleEncodeStream encoder(out, window);
  encoder.WriteBuffer(input.data(), static_cast<int32_t>(input.size()));
  encoder.Finish();
  if (forced_cuts) *forced_cuts = encoder.forced_cuts();
  return out.bytes();
}

std::string Decode(const std::string& coded) {
  RLEdecodeFilter filter(std::make_unique<MemoryStream>(coded));
  std::string out(coded.size() * 64 + 1, '\0');
  out.resize(filter.Read(&out[0], static_cast<int32_t>(out.size())));
  return out;
}

// Every packet is complete and none has a count of 0.
bool WellFormed(const std::string& coded) {
  size_t i = 0;
  while (i < coded.size()) {
    uint8_t control = static_cast<uint8_t>(coded[i]);
    if (RleCount(control) == 0) return false;
    i += IsRleRepeat(control) ? 2 : 1 + RleCount(control);
  }
  return i == coded.size();
}

// The least coded size, by trying every packetisation (small inputs only).
size_t BruteForceShortest(const std::string& s, size_t from = 0) {
  if (from == s.size()) return 0;
  size_t best = SIZE_MAX;
  for (size_t n = 1; n <= kRleMaxCount && from + n <= s.size(); ++n) {
    size_t rest = BruteForceShortest(s, from + n);
    best = std::min(best, 1 + n + rest);
    if (std::all_of(s.begin() + from, s.begin() + from + n, [&](char c) { return c == s[from]; })) {
      best = std::min(best, 2 + rest);
    }
  }
  return best;
}

// The least coded size by a plain dynamic program over whole prefixes.
size_t PlainShortest(const std::string& s) {
  std::vector<size_t> g(s.size() + 1, SIZE_MAX);
  g[0] = 0;
  for (size_t i = 1; i <= s.size(); ++i) {
    bool uniform = true;
    for (size_t n = 1; n <= kRleMaxCount && n <= i; ++n) {
      uniform = uniform && s[i - n] == s[i - 1];
      g[i] = std::min(g[i], g[i - n] + 1 + n);
      if (uniform) g[i] = std::min(g[i], g[i - n] + 2);
    }
  }
  return g[s.size()];
}

void ForAllStrings(const std::string& alphabet, size_t max_len,
                   const std::function<void(const std::string&)>& visit) {
  std::string s;
  std::function<void()> grow = [&] {
    visit(s);
    if (s.size() == max_len) return;
    for (char c : alphabet) {
      s.push_back(c);
      grow();
      s.pop_back();
    }
  };
  grow();
}

TEST(RleEncoder, ShortestOnEverySmallInput) {
  for (const auto& [alphabet, max_len] :
       std::vector<std::pair<std::string, size_t>>{{"ab", 10}, {"abc", 7}}) {
    ForAllStrings(alphabet, max_len, [](const std::string& s) {
      std::string coded = Encode(s);
      ASSERT_EQ(coded.size(), BruteForceShortest(s)) << s;
      ASSERT_TRUE(WellFormed(coded)) << s;
      ASSERT_EQ(Decode(coded), s) << s;
    });
  }
}

// Random inputs mixing runs of every length with noise, long enough for the
// 127-byte packet limit and the window to matter; small windows make the
// encoder commit often.
TEST(RleEncoder, ShortestOnLongMixedInputs) {
  std::mt19937 rng(3);
  for (int round = 0; round < 60; ++round) {
    std::string s;
    size_t target = 1 + rng() % 6000;
    while (s.size() < target) {
      size_t kind = rng() % 4;
      size_t len = kind == 0 ? 1 + rng() % 300 : kind == 1 ? 2 + rng() % 4 : 1 + rng() % 200;
      char c = static_cast<char>(rng() % 3);
      for (size_t k = 0; k < len; ++k) s += kind >= 2 ? static_cast<char>(rng() % 256) : c;
    }
    for (size_t window : {size_t{2048}, RleEncodeStream::kDefaultWindow}) {
      int64_t forced = 0;
      std::string coded = Encode(s, window, &forced);
      ASSERT_EQ(forced, 0) << "round " << round << " window " << window;
      ASSERT_EQ(coded.size(), PlainShortest(s)) << "round " << round << " window " << window;
      ASSERT_TRUE(WellFormed(coded));
      ASSERT_EQ(Decode(coded), s);
    }
    // A window too small for the paths to meet forces cuts: the coding
    // must stay correct, if not always the shortest.
    std::string cramped = Encode(s, 512);
    ASSERT_TRUE(WellFormed(cramped));
    ASSERT_EQ(Decode(cramped), s);
  }
}

TEST(RleEncoder, KnownCodings) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"AAA", "\x83" "A"},
      {std::string(127, ' '), "\xFF "},
      {std::string(128, ' '), std::string("\xFF \x01 ", 4)},
      {"abc", "\x03" "abc"},
  };
  for (const auto& [input, coded] : cases) EXPECT_EQ(Encode(input), coded) << input;
  std::string noise;
  for (int i = 0; i < 1000; ++i) noise += static_cast<char>(i * 7 + i / 3);
  EXPECT_EQ(Encode(noise).size(), 1000u + 8);  // 8 literal packets
  EXPECT_EQ(Encode(std::string(100000, 'z')).size(), 2u * ((100000 + 126) / 127));
}

TEST(RleEncoder, ChunkingDoesNotChangeTheOutput) {
  std::mt19937 rng(5);
  std::string s;
  for (int i = 0; i < 50000; ++i) s += static_cast<char>(rng() % 5 == 0 ? rng() : 'q');
  std::string whole = Encode(s);
  MemoryStream out;
  RleEncodeStream encoder(out);
  for (size_t at = 0; at < s.size();) {
    size_t n = std::min<size_t>(1 + rng() % 3000, s.size() - at);
    encoder.WriteBuffer(s.data() + at, static_cast<int32_t>(n));
    at += n;
  }
  encoder.Finish();
  EXPECT_EQ(out.bytes(), whole);
}

}  // namespace
