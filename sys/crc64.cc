#include "sys/crc64.h"

#include <cstring>

namespace {

constexpr uint64_t kPolynomial = 0xC96C5795D7870F42u;  // ECMA-182, reflected

struct Tables {
  uint64_t t[8][256];
};

// Made on first use, on the heap: a static table would be 16 KiB of the
// program file (the Windows linker keeps zero-filled data in the file too).
const Tables* MakeTables() {
  auto* tables = new Tables;
  auto& t = tables->t;
  for (uint64_t i = 0; i < 256; ++i) {
    uint64_t c = i;
    for (int k = 0; k < 8; ++k) c = c & 1 ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][i] = c;
  }
  for (int k = 1; k < 8; ++k) {
    for (int i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
  return tables;
}

const Tables& TheTables() {
  static const Tables* const tables = MakeTables();  // once, also across threads; kept to the end
  return *tables;
}

}  // namespace

void Crc64::Update(const void* data, size_t size) {
  const auto& t = TheTables().t;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint64_t crc = crc_;
  for (; size >= 8; p += 8, size -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);  // the steps take the bytes least significant first
#endif
    crc ^= word;
    crc = t[7][crc & 0xFF] ^ t[6][(crc >> 8) & 0xFF] ^ t[5][(crc >> 16) & 0xFF] ^
          t[4][(crc >> 24) & 0xFF] ^ t[3][(crc >> 32) & 0xFF] ^ t[2][(crc >> 40) & 0xFF] ^
          t[1][(crc >> 48) & 0xFF] ^ t[0][crc >> 56];
  }
  for (; size > 0; ++p, --size) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  crc_ = crc;
}

Crc64::Digest Crc64::Finish() const {
  Digest digest;
  for (int i = 0; i < 8; ++i) digest[i] = static_cast<uint8_t>(value() >> (8 * i));
  return digest;
}

Crc64::Digest Crc64::Of(const void* data, size_t size) {
  Crc64 crc;
  crc.Update(data, size);
  return crc.Finish();
}
