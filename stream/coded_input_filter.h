// The reading side that the decoding filters of the self-checking codings
// (Zstandard, LZMA) share: the source of coded bytes, which the filter owns,
// one read-ahead buffer of them, and no writing or flushing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "stream/stream_rle.h"

class CodedInputFilter : public MyStreamFilter {
 public:
  // Reading only: raises EWriteError "This filter does not support writing.".
  int32_t Write(const void* buffer, int32_t count) override;

  // Nothing waits to be moved: the filter reads ahead only when Read asks,
  // and has no sink. FlushAsync therefore finishes at once and sets Done.
  void Flush() override {}
  void FlushAsync() override { SetDone(); }
  bool IsDone() override { return done_; }
  void SetDone() override { done_ = true; }

 protected:
  // Reads the coded bytes from source, which it owns and frees (closes).
  explicit CodedInputFilter(std::unique_ptr<Stream> source);

  // Reads the next coded bytes into input(); returns how many, 0 once the
  // source has ended (and from then on). A source that claims more bytes
  // than were asked for raises EStreamError "buffer inconsistent".
  size_t ReadSource();
  const uint8_t* input() const { return input_.data(); }
  bool source_ended() const { return source_ended_; }

 private:
  std::unique_ptr<Stream> source_;
  std::vector<uint8_t> input_;
  bool source_ended_ = false;
  bool done_ = false;
};
