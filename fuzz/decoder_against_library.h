// What the targets of the self-checking decoders (Zstandard, LZMA) share:
// the input's layout, reading the filter under test, and the comparison
// with the library's own decoder given the whole input at once.
//
// Input: 1 control byte (the source gives at most 1 + b % 64 bytes per
// Read; the filter is read 4, 1000, 4096 or 65536 bytes at a time, as the
// layout's integers and bodies are read, by b / 64), then the coded bytes.
// At most 256 KiB are decoded, so that a few bytes that ask for gigabytes
// cost nothing.
//
// Checked: the filter never crashes or leaks; when it delivers a whole
// stream, the library found one acceptable stream (see Decoding) with the
// same bytes; when the library finds one, the filter delivers it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_streams.h"
#include "stream/stream_rle.h"

constexpr size_t kMaxDecoded = 256u << 10;

// What one decoder made of the coded bytes.
struct Decoding {
  bool whole = false;     // the stream was delivered to its end
  bool too_long = false;  // more than kMaxDecoded came out
  // The library's verdict: one whole stream of a kind the filter must
  // accept (its check present, nothing after it).
  bool acceptable = false;
  std::string bytes;
  std::string error;
};

// `open` makes the filter under test over a source:
// std::unique_ptr<MyStreamFilter>(std::unique_ptr<Stream>).
template <class Open>
Decoding ThroughFilter(const uint8_t* coded, size_t size, int32_t chunk, int32_t read_size,
                       Open open) {
  Decoding d;
  int reads = 0;
  try {
    std::unique_ptr<MyStreamFilter> filter =
        open(std::make_unique<ChunkedSource>(coded, size, chunk, -1, &reads));
    d.too_long = !ReadToTheEnd(*filter, read_size, kMaxDecoded, &d.bytes);
    d.whole = !d.too_long;
  } catch (const Exception& e) {
    d.error = e.what();
  }
  return d;
}

// The `open` of a Filter(source, limit).
template <class Filter, class Limit>
auto OpenWithLimit(Limit limit) {
  return [limit](std::unique_ptr<Stream> source) -> std::unique_ptr<MyStreamFilter> {
    return std::make_unique<Filter>(std::move(source), limit);
  };
}

// The whole check of one input. `library` is Decoding(const uint8_t* coded,
// size_t size).
template <class Open, class Library>
int CheckDecoderAgainstLibrary(const uint8_t* data, size_t size, Open open, Library library) {
  constexpr int32_t kReadSizes[4] = {4, 1000, 4096, 65536};
  if (size < 1) return 0;
  const uint8_t* coded = data + 1;
  const size_t coded_size = size - 1;
  const Decoding got = ThroughFilter(coded, coded_size, 1 + data[0] % 64, kReadSizes[data[0] / 64], open);
  const Decoding expected = library(coded, coded_size);
  if (got.too_long || expected.too_long) return 0;
  if (got.whole) {
    CHECK(got.error.empty());
    CHECK(expected.acceptable);
    CHECK(got.bytes == expected.bytes);
  } else {
    CHECK(!got.error.empty());
    CHECK(!expected.acceptable);
  }
  return 0;
}
