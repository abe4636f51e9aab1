// Arbitrary bytes through LzmaDecodeFilter, against the library's own
// decoder given the whole input at once.
//
// Input: 1 control byte (the source gives at most 1 + b % 64 bytes per
// Read; the filter is read 4, 1000, 4096 or 65536 bytes at a time, as the
// layout's integers and bodies are read, by b / 64), then the coded bytes.
// The memory limit is lowered to 2 MiB and at most 256 KiB are decoded, so
// that a few bytes that ask for gigabytes cost nothing.
//
// Checked: the filter never crashes or leaks; when it delivers a whole
// stream, the library decodes the input as exactly one stream with a
// CRC-64 or CRC-32 check and the same bytes; when the library decodes one
// whole stream with such a check and nothing after it, so does the filter.
#include <lzma.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_streams.h"
#include "stream/lzma_decode_filter.h"

namespace {

constexpr uint64_t kMemoryLimit = 2u << 20;
constexpr size_t kMaxDecoded = 256u << 10;
constexpr int32_t kReadSizes[4] = {4, 1000, 4096, 65536};

struct Outcome {
  bool whole = false;  // the stream was delivered to its end
  bool too_long = false;
  bool checked = false;  // the library: its check is CRC-64 or CRC-32
  std::string bytes;
  std::string error;
};

Outcome ThroughFilter(const uint8_t* coded, size_t size, int32_t chunk, int32_t read_size) {
  Outcome o;
  int reads = 0;
  try {
    LzmaDecodeFilter filter(std::make_unique<ChunkedSource>(coded, size, chunk, -1, &reads),
                            kMemoryLimit);
    o.too_long = !ReadToTheEnd(filter, read_size, kMaxDecoded, &o.bytes);
    o.whole = !o.too_long;
  } catch (const Exception& e) {
    o.error = e.what();
  }
  return o;
}

// The library alone: one stream, all input at once.
Outcome ThroughLibrary(const uint8_t* coded, size_t size) {
  Outcome o;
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
      o.checked = check == LZMA_CHECK_CRC64 || check == LZMA_CHECK_CRC32;
      continue;
    }
    if (ret == LZMA_STREAM_END) {
      o.whole = stream.avail_in == 0;  // nothing may follow the stream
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
  if (size < 1) return 0;
  const uint8_t* coded = data + 1;
  const size_t coded_size = size - 1;
  const Outcome got = ThroughFilter(coded, coded_size, 1 + data[0] % 64, kReadSizes[data[0] / 64]);
  const Outcome library = ThroughLibrary(coded, coded_size);
  if (got.too_long || library.too_long) return 0;
  if (got.whole) {
    CHECK(got.error.empty());
    CHECK(library.whole && library.checked);
    CHECK(got.bytes == library.bytes);
  } else {
    CHECK(!got.error.empty());
    CHECK(!(library.whole && library.checked));
  }
  return 0;
}
