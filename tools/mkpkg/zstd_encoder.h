// ZstdEncodeStream: the writing side of the Zstandard coding that
// ZstdDecodeFilter reads. Bytes written to it come out of `out` as one
// frame with its content checksum on, sized for the reader: the window
// never exceeds the reader's limit (kZstdWindowLogLimit), and the frame
// names its content size, so a small archive asks the installer for a
// small window. Long-distance matching finds repeats across the whole
// window; the library's workers use every core given.
//
// Finish() ends the frame; call it once at the end, then close `out`.
// Read is not supported (returns 0) and Seek returns 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/stream.h"

struct ZstdEncodeOptions {
  int level = 19;
  int workers = 2;  // threads besides the caller's; 0 packs on the caller's
  // Exactly the number of bytes that will be written, or -1 when not known.
  int64_t content_size = -1;
  // The frame's content checksum; off only for a frame whose blocks go into
  // another frame (zstd_storing_stream.h), which carries the checksum.
  bool checksum = true;
};

class ZstdEncodeStream : public Stream {
 public:
  // Raises Exception when the library refuses a setting (a level outside
  // its range).
  ZstdEncodeStream(Stream& out, const ZstdEncodeOptions& options);
  ~ZstdEncodeStream() override;

  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

  void Finish();

 private:
  // Runs the encoder over input with the given directive, writing out what
  // it produces; returns the library's "left to flush" figure.
  size_t Step(const void* data, size_t size, int directive);

  Stream& out_;
  struct ZSTD_CCtx_s* context_;
  std::vector<char> buffer_;
  bool finished_ = false;
};

// The smallest window log whose window holds content_size bytes, within the
// reader's limit; the reader's limit when the size is not known (-1).
int ZstdWindowLogFor(int64_t content_size);

// The levels the library offers, for the option check.
int ZstdMinLevel();
int ZstdMaxLevel();
