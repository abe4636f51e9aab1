// LzmaEncodeStream: the writing side of the LZMA coding that
// LzmaDecodeFilter reads. Bytes written to it come out of `out` as one .xz
// stream with the CRC-64 check: LZMA2 at the given preset in its extreme
// variant, without position bits. The dictionary is the preset's (64 MiB at
// 9, the reader's limit), but never larger than the content, so a small
// archive asks the installer for little memory.
//
// No branch filter goes before LZMA2: xz's x86 filter made Wine's 64-bit
// DLLs larger, not smaller, and Python's library no smaller
// (docs/benchmarks.md).
//
// Finish() ends the stream; call it once at the end, then close `out`.
// Read is not supported (returns 0) and Seek returns 0.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/stream.h"

struct LzmaEncodeOptions {
  int level = 9;  // the preset, 0 to 9
  // Exactly the number of bytes that will be written, or -1 when not known.
  int64_t content_size = -1;
};

class LzmaEncodeStream : public Stream {
 public:
  // Raises Exception when the library refuses a setting (a level outside
  // its range) or lacks the memory.
  LzmaEncodeStream(Stream& out, const LzmaEncodeOptions& options);
  ~LzmaEncodeStream() override;

  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

  void Finish();

 private:
  // Runs the encoder over input with the given action, writing out what
  // it produces, until the input is taken (or, finishing, the stream ends).
  void Step(const void* data, size_t size, bool finish);

  Stream& out_;
  struct LzmaState;
  std::unique_ptr<LzmaState> state_;
  std::vector<uint8_t> buffer_;
  bool finished_ = false;
};

// The dictionary size for a preset and a content size (-1: not known):
// the preset's, at most the content's, at least the format's smallest.
uint32_t LzmaDictionaryFor(int level, int64_t content_size);

// The presets, for the option check.
constexpr int kLzmaMinLevel = 0;
constexpr int kLzmaMaxLevel = 9;
constexpr int kLzmaDefaultLevel = 9;
