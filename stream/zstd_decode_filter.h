// Zstandard decoding as a stream, beside RLEdecodeFilter: the second coding
// of the package archive.
//
// The coded data must be exactly one Zstandard frame with its content
// checksum on, and nothing after it. Everything the decoder finds wrong is
// raised, not taken for the end of the data as the run-length coding does:
//   - damage (a bad header, block or checksum), data after the frame, or a
//     frame without its content checksum: ZstdDataError, "damaged
//     Zstandard data: <what>";
//   - coded data that ends before the frame does: ZstdDataError, "damaged
//     Zstandard data: it ends before its frame does";
//   - a frame that needs a window above the reader's limit: ZstdWindowError,
//     "the Zstandard data needs a window of <n> MiB; at most <limit> MiB are
//     allowed".
// The frame's checksum covers every decoded byte; it is checked when the
// last byte is delivered, so only a reader that reads to the end (the
// verify pass) learns of damage that leaves every block well formed.
//
// Memory is bounded by the window limit: the decoder keeps at most one
// window of decoded bytes (less when the frame says its content is
// smaller), one block, and one read-ahead buffer of coded bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "stream/coded_data_errors.h"
#include "stream/coded_input_filter.h"

// The largest window the reader accepts, as a power of two: 2^27 bytes,
// 128 MiB (docs/benchmarks.md has what a larger one would gain).
constexpr int kZstdWindowLogLimit = 27;

class ZstdDataError : public CodedDataError {
 public:
  explicit ZstdDataError(const std::string& what)
      : CodedDataError("damaged Zstandard data: " + what) {}
};

class ZstdWindowError : public CodedLimitError {
 public:
  using CodedLimitError::CodedLimitError;
};

class ZstdDecodeFilter : public CodedInputFilter {
 public:
  // Reads the coded bytes from source, which it owns and frees (closes).
  // window_log_limit may only be lowered below kZstdWindowLogLimit.
  explicit ZstdDecodeFilter(std::unique_ptr<Stream> source,
                            int window_log_limit = kZstdWindowLogLimit);
  ~ZstdDecodeFilter() override;

  // Up to count decoded bytes; fewer only at the end of the frame (0 once
  // nothing is left), after its checksum has been checked. A count of 0 or
  // less returns 0 and reads nothing. Raises the errors above; errors of
  // the source pass through unchanged.
  int32_t Read(void* buffer, int32_t count) override;
  // Writing and flushing: CodedInputFilter.

 private:
  // Reads the next coded bytes; false at the end of the source.
  bool FillInput();
  // Keeps the first bytes until the frame header is whole, then checks it.
  void CheckHeader();
  // After the frame's end: anything more is damage.
  void RefuseTrailingData();
  [[noreturn]] void RaiseError(size_t code);

  struct ZSTD_DCtx_s* context_;
  int window_log_limit_;
  size_t in_pos_ = 0;
  size_t in_end_ = 0;
  std::string header_;  // the first coded bytes, until the header is checked
  bool header_checked_ = false;
  bool frame_ended_ = false;
};
