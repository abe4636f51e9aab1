// Arbitrary bytes through ZstdDecodeFilter, against the library's own
// decoder given the whole input at once.
//
// Input: 1 control byte (the source gives at most 1 + b % 64 bytes per
// Read; the filter is read 4, 1000, 4096 or 65536 bytes at a time, as the
// layout's integers and bodies are read, by b / 64), then the coded bytes.
// The window limit is lowered to 1 MiB and at most 256 KiB are decoded, so
// that a few bytes that ask for gigabytes cost nothing.
//
// Checked: the filter never crashes or leaks; when it delivers a whole
// stream, the input is exactly one frame with its checksum, and the library
// decodes the same bytes; when the library decodes one whole checked frame
// with nothing after it (and no unused header bit), so does the filter.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_streams.h"
#include "stream/zstd_decode_filter.h"

namespace {

constexpr int kWindowLog = 20;
constexpr size_t kMaxDecoded = 256u << 10;
constexpr int32_t kReadSizes[4] = {4, 1000, 4096, 65536};

struct Outcome {
  bool whole = false;  // the stream was delivered to its end
  bool too_long = false;
  std::string bytes;
  std::string error;
};

Outcome ThroughFilter(const uint8_t* coded, size_t size, int32_t chunk, int32_t read_size) {
  Outcome o;
  int reads = 0;
  try {
    ZstdDecodeFilter filter(std::make_unique<ChunkedSource>(coded, size, chunk, -1, &reads),
                            kWindowLog);
    o.too_long = !ReadToTheEnd(filter, read_size, kMaxDecoded, &o.bytes);
    o.whole = !o.too_long;
  } catch (const Exception& e) {
    o.error = e.what();
  }
  return o;
}

// The library alone: one frame, all input at once.
Outcome ThroughLibrary(const uint8_t* coded, size_t size) {
  Outcome o;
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
      break;
    }
    if (in.pos == in.size && o_buf.pos < o_buf.size) break;  // cut short
  }
  ZSTD_freeDCtx(context);
  return o;
}

bool HasChecksumAndNoUnusedBit(const uint8_t* coded, size_t size) {
  ZSTD_frameHeader header;
  if (ZSTD_getFrameHeader(&header, coded, size) != 0) return false;
  return header.frameType == ZSTD_frame && header.checksumFlag && (coded[4] & 0x10) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* coded = data + 1;
  const size_t coded_size = size - 1;
  const Outcome got = ThroughFilter(coded, coded_size, 1 + data[0] % 64, kReadSizes[data[0] / 64]);
  const Outcome library = ThroughLibrary(coded, coded_size);
  if (got.too_long || library.too_long) return 0;
  if (got.whole) {
    CHECK(got.error.empty());
    CHECK(library.whole);
    CHECK(HasChecksumAndNoUnusedBit(coded, coded_size));
    CHECK(got.bytes == library.bytes);
  } else {
    CHECK(!got.error.empty());
    CHECK(!(library.whole && HasChecksumAndNoUnusedBit(coded, coded_size)));
  }
  return 0;
}
