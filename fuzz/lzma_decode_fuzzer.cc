// Arbitrary bytes through LzmaDecodeFilter, against the library's own
// decoder (fuzz/decoder_against_library.h). The memory limit is lowered to
// 2 MiB. The filter must accept exactly one stream with a CRC-64 or CRC-32
// check and nothing after it.
#include <lzma.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/decoder_against_library.h"
#include "stream/lzma_decode_filter.h"

namespace {

constexpr uint64_t kMemoryLimit = 2u << 20;

// The library alone: one stream, all input at once.
Decoding ThroughLibrary(const uint8_t* coded, size_t size) {
  Decoding o;
  bool checked = false;  // CRC-64 or CRC-32
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_stream_decoder(&stream, kMemoryLimit, LZMA_TELL_ANY_CHECK) != LZMA_OK) {
    o.error = "init";
    return o;
  }
  std::vector<uint8_t> out(1 << 16);
  stream.next_in = coded;
  stream.avail_in = size;
  for (;;) {
    stream.next_out = out.data();
    stream.avail_out = out.size();
    lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
    o.bytes.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
    if (o.bytes.size() > kMaxDecoded) {
      o.too_long = true;
      break;
    }
    if (ret == LZMA_GET_CHECK) {
      const lzma_check check = lzma_get_check(&stream);
      checked = check == LZMA_CHECK_CRC64 || check == LZMA_CHECK_CRC32;
      continue;
    }
    if (ret == LZMA_STREAM_END) {
      o.whole = stream.avail_in == 0;  // nothing may follow the stream
      o.acceptable = o.whole && checked;
      break;
    }
    if (ret != LZMA_OK) {
      o.error = "error " + std::to_string(static_cast<int>(ret));
      break;
    }
  }
  lzma_end(&stream);
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return CheckDecoderAgainstLibrary(data, size, OpenWithLimit<LzmaDecodeFilter>(kMemoryLimit), ThroughLibrary);
}
