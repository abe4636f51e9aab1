// Arbitrary bytes through ZstdDecodeFilter, against the library's own
// decoder (fuzz/decoder_against_library.h). The window limit is lowered to
// 1 MiB. The filter must accept exactly one frame with its checksum, no
// unused header bit and nothing after it.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/decoder_against_library.h"
#include "stream/zstd_decode_filter.h"

namespace {

constexpr int kWindowLog = 20;

bool HasChecksumAndNoUnusedBit(const uint8_t* coded, size_t size) {
  ZSTD_frameHeader header;
  if (ZSTD_getFrameHeader(&header, coded, size) != 0) return false;
  return header.frameType == ZSTD_frame && header.checksumFlag && (coded[4] & 0x10) == 0;
}

// The library alone: one frame, all input at once.
Decoding ThroughLibrary(const uint8_t* coded, size_t size) {
  Decoding o;
  ZSTD_DCtx* context = ZSTD_createDCtx();
  ZSTD_DCtx_setParameter(context, ZSTD_d_windowLogMax, kWindowLog);
  std::vector<char> out(1 << 16);
  ZSTD_inBuffer in{coded, size, 0};
  for (;;) {
    ZSTD_outBuffer o_buf{out.data(), out.size(), 0};
    size_t result = ZSTD_decompressStream(context, &o_buf, &in);
    if (ZSTD_isError(result)) {
      o.error = ZSTD_getErrorName(result);
      break;
    }
    o.bytes.append(out.data(), o_buf.pos);
    if (o.bytes.size() > kMaxDecoded) {
      o.too_long = true;
      break;
    }
    if (result == 0) {
      o.whole = in.pos == in.size;  // nothing may follow the frame
      o.acceptable = o.whole && HasChecksumAndNoUnusedBit(coded, size);
      break;
    }
    if (in.pos == in.size && o_buf.pos < o_buf.size) break;  // cut short
  }
  ZSTD_freeDCtx(context);
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return CheckDecoderAgainstLibrary(data, size, OpenWithLimit<ZstdDecodeFilter>(kWindowLog), ThroughLibrary);
}
