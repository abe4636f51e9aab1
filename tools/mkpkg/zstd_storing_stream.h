// ZstdStoringStream: one Zstandard frame, as ZstdDecodeFilter reads it,
// whose head is coded and whose tail is stored as it is. For a layout whose
// last files are already coded (the Zstandard and LZMA archives of a
// medium that `mkpkg bundle` appends): coding them again at a high level costs a third
// of the packing time and gains a fraction of a percent.
//
// Of the content_size bytes written, the first content_size - stored_size
// are coded by ZstdEncodeStream with `options`; the rest go into the frame
// as raw blocks. The frame names its content size and carries its content
// checksum. Its window is the head's (at least one block, 128 KiB): raw
// blocks refer to nothing, so a stored tail of any size asks the reader for
// no more memory.
//
// The head's blocks are the library's, taken from a frame of their own
// whose header is dropped and whose last block is marked as not the last.
// That is sound only because they come first: the repeat offsets and
// tables they start from are the frame's initial ones either way.
//
// Finish() ends the frame; it raises Exception when the bytes written are
// not content_size. stored_size must lie between 1 and content_size - 1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/stream.h"
#include "tools/mkpkg/xxhash64.h"
#include "tools/mkpkg/zstd_encoder.h"

class ZstdStoringStream : public Stream {
 public:
  ZstdStoringStream(Stream& out, const ZstdEncodeOptions& options, int64_t stored_size);
  ~ZstdStoringStream() override;

  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

  void Finish();

 private:
  class BlockSplice;
  // Emits the raw block held in raw_, marked last or not.
  void EmitRaw(bool last);

  Stream& out_;
  const int64_t content_size_;
  const int64_t head_size_;
  int64_t written_ = 0;
  std::unique_ptr<BlockSplice> splice_;
  std::unique_ptr<ZstdEncodeStream> head_;
  std::vector<char> raw_;
  Xxh64 hash_;
  bool finished_ = false;
};
