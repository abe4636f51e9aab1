#include "tools/mkpkg/bitmap_check.h"

#include <cstdint>

namespace {

uint32_t Le(const std::string& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

}  // namespace

std::string UnreadableBitmapReason(const std::string& b) {
  constexpr size_t kFileHeader = 14;
  if (b.size() < kFileHeader + 12 || b.compare(0, 2, "BM") != 0) return "not a bitmap (.bmp) file";
  const uint32_t info_size = Le(b, 14, 4);
  const uint32_t pixels_at = Le(b, 10, 4);
  int64_t width, height;
  uint32_t planes, bits, compression = 0;
  if (info_size == 12) {  // the old core header
    width = Le(b, 18, 2);
    height = static_cast<int16_t>(Le(b, 20, 2));
    planes = Le(b, 22, 2);
    bits = Le(b, 24, 2);
  } else if (info_size == 40 || info_size == 52 || info_size == 56 || info_size == 108 ||
             info_size == 124) {
    if (b.size() < kFileHeader + info_size) return "the bitmap's header is cut short";
    width = static_cast<int32_t>(Le(b, 18, 4));
    height = static_cast<int32_t>(Le(b, 22, 4));
    planes = Le(b, 26, 2);
    bits = Le(b, 28, 2);
    compression = Le(b, 30, 4);
  } else {
    return "unknown bitmap header";
  }
  if (width <= 0 || height == 0) return "the bitmap has no pixels";
  if (planes != 1) return "the bitmap's header is damaged";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return "unusual bit depth " + std::to_string(bits);
  }
  if (pixels_at < kFileHeader + info_size || pixels_at >= b.size()) {
    return "the bitmap's pixel data is missing";
  }
  // Uncompressed rows are padded to 4 bytes; they must all be there.
  if (compression == 0 || compression == 3) {
    int64_t rows = height < 0 ? -height : height;
    int64_t stride = (width * bits + 31) / 32 * 4;
    if (rows * stride > static_cast<int64_t>(b.size() - pixels_at)) {
      return "the bitmap's pixel data is cut short";
    }
  }
  return "";
}
