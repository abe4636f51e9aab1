// What every decoding filter of the package archive must do, whatever its
// coding: the tests of the Zstandard and the LZMA filter run these on their
// own streams, and add what only their coding has.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memory_stream.h"
#include "stream/stream_rle.h"

// A source that hands out at most `chunk` bytes per Read.
class ChunkedStream : public MemoryStream {
 public:
  ChunkedStream(std::string bytes, int32_t chunk) : MemoryStream(std::move(bytes)), chunk_(chunk) {}
  int32_t Read(void* buffer, int32_t count) override;

 private:
  int32_t chunk_;
};

// Makes the filter under test over a source.
using OpenDecoder = std::function<std::unique_ptr<MyStreamFilter>(std::unique_ptr<Stream>)>;

// Reads the filter to its end, `read_size` bytes at a time.
std::string ReadToTheEnd(MyStreamFilter& filter, int32_t read_size = 4096);

// Decodes `coded` from a source that gives `source_chunk` bytes per read.
std::string DecodeAll(const OpenDecoder& open, const std::string& coded,
                      int32_t source_chunk = 1 << 30, int32_t read_size = 4096);

// `size` bytes that compress somewhat: the words, with noise one time in four.
std::string SomeContent(size_t size, unsigned start, const std::vector<std::string>& words);

// The same bytes come out whatever the source hands out per read and
// whatever the reader asks for, down to one byte at a time.
void ExpectEveryByteWhateverTheSourceAndReadSizes(const OpenDecoder& open, const std::string& coded,
                                                  const std::string& plain);

// `filter` is over a stream of "abc": nothing is read for a count of zero
// or less, the end reads as zero, and writing is refused.
void ExpectEndsWithZeroAndRefusesWriting(MyStreamFilter& filter);

// Every changed byte of `coded` is refused, or it changed nothing that is
// decoded (bits the coding leaves unchecked); refusals are the rule by far.
// A cut anywhere is refused.
void ExpectEveryChangedByteRefusedOrHarmlessAndEveryCutRefused(const OpenDecoder& open,
                                                               const std::string& coded,
                                                               const std::string& plain);
