#include "bench/mixed_content.h"

#include <algorithm>

namespace {

// splitmix64: tiny, fast and fully defined, unlike the distributions of
// <random>, whose output differs between standard libraries.
class Generator {
 public:
  explicit Generator(uint64_t state) : state_(state) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t Between(size_t low, size_t high) { return low + Next() % (high - low + 1); }

 private:
  uint64_t state_;
};

void FillRandom(Generator& gen, uint8_t* out, size_t n) {
  while (n >= 8) {
    uint64_t word = gen.Next();
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(word >> (8 * i));
    out += 8;
    n -= 8;
  }
  uint64_t word = gen.Next();
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(word >> (8 * i));
}

}  // namespace

void FillMixedContent(uint8_t* out, size_t size, uint64_t variant) {
  Generator gen(variant * 0x100000001B3ull + 1);
  size_t at = 0;
  bool run = true;
  while (at < size) {
    size_t n = std::min(size - at, run ? gen.Between(4, 400) : gen.Between(1, 400));
    if (run) {
      std::fill(out + at, out + at + n, static_cast<uint8_t>(gen.Next()));
    } else {
      FillRandom(gen, out + at, n);
    }
    at += n;
    run = !run;
  }
}

std::string MixedContent(size_t size, uint64_t variant) {
  std::string out(size, '\0');
  FillMixedContent(reinterpret_cast<uint8_t*>(&out[0]), size, variant);
  return out;
}
