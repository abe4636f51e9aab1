#include "tools/mkpkg/bitmap_check.h"

#include <cstdint>

#include "app/wizard_layout.h"

namespace {

uint32_t Le(const std::string& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

struct BitmapHeader {
  std::string problem;  // "" when the fields below were read
  uint32_t info_size = 0;
  uint32_t pixels_at = 0;
  int64_t width = 0;
  int64_t height = 0;  // negative: rows stored top down
  uint32_t planes = 0;
  uint32_t bits = 0;
  uint32_t compression = 0;
};

constexpr size_t kFileHeader = 14;

BitmapHeader ReadHeader(const std::string& b) {
  BitmapHeader h;
  if (b.size() < kFileHeader + 12 || b.compare(0, 2, "BM") != 0) {
    h.problem = "not a bitmap (.bmp) file";
    return h;
  }
  h.info_size = Le(b, 14, 4);
  h.pixels_at = Le(b, 10, 4);
  if (h.info_size == 12) {  // the old core header
    h.width = Le(b, 18, 2);
    h.height = static_cast<int16_t>(Le(b, 20, 2));
    h.planes = Le(b, 22, 2);
    h.bits = Le(b, 24, 2);
  } else if (h.info_size == 40 || h.info_size == 52 || h.info_size == 56 || h.info_size == 108 ||
             h.info_size == 124) {
    if (b.size() < kFileHeader + h.info_size) {
      h.problem = "the bitmap's header is cut short";
      return h;
    }
    h.width = static_cast<int32_t>(Le(b, 18, 4));
    h.height = static_cast<int32_t>(Le(b, 22, 4));
    h.planes = Le(b, 26, 2);
    h.bits = Le(b, 28, 2);
    h.compression = Le(b, 30, 4);
  } else {
    h.problem = "unknown bitmap header";
  }
  return h;
}

}  // namespace

std::string UnreadableBitmapReason(const std::string& b) {
  const BitmapHeader h = ReadHeader(b);
  if (!h.problem.empty()) return h.problem;
  if (h.width <= 0 || h.height == 0) return "the bitmap has no pixels";
  if (h.planes != 1) return "the bitmap's header is damaged";
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) {
    return "unusual bit depth " + std::to_string(h.bits);
  }
  if (h.pixels_at < kFileHeader + h.info_size || h.pixels_at >= b.size()) {
    return "the bitmap's pixel data is missing";
  }
  // Uncompressed rows are padded to 4 bytes; they must all be there.
  if (h.compression == 0 || h.compression == 3) {
    int64_t rows = h.height < 0 ? -h.height : h.height;
    int64_t stride = (h.width * h.bits + 31) / 32 * 4;
    if (rows * stride > static_cast<int64_t>(b.size() - h.pixels_at)) {
      return "the bitmap's pixel data is cut short";
    }
  }
  return "";
}

std::string LogoCropWarning(const std::string& b) {
  if (!UnreadableBitmapReason(b).empty()) return "";
  const int64_t width = ReadHeader(b).width;
  if (width <= kLogoShownWidth) return "";
  return std::to_string(width) + " pixels wide; the wizard shows a logo at its own size and " +
         "only its left " + std::to_string(kLogoShownWidth) +
         " pixels fit in its window (the rest is cut off)";
}
