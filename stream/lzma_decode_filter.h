// LZMA decoding as a stream, beside ZstdDecodeFilter: the third coding of
// the package archive.
//
// The coded data must be exactly one .xz stream of LZMA2 blocks whose check
// is CRC-64 or CRC-32, and nothing after it, not even the zero padding the
// format allows between streams. (The Windows build knows no other filter;
// Debian's library, natively, decodes its other filters too.)
// Everything the decoder finds wrong is raised, as the Zstandard coding
// does:
//   - damage (a bad header, block, index or check), data after the stream,
//     a stream without a check or with one this reader does not compute,
//     or a filter it does not know: LzmaDataError, "damaged LZMA data:
//     <what>";
//   - coded data that ends before the stream does: LzmaDataError, "damaged
//     LZMA data: it ends before its stream does";
//   - a stream whose dictionary needs more memory than the reader's limit:
//     LzmaMemoryError, "the LZMA data needs <n> MiB of memory to decode;
//     at most <limit> MiB are allowed".
// The check of each block covers its decoded bytes and is tested when the
// block ends; the stream's index and footer when the last byte is
// delivered, so only a reader that reads to the end (the verify pass)
// learns of damage in them.
//
// Memory is bounded by the limit: the decoder keeps one dictionary (at
// most 64 MiB as mkpkg writes it; less when the archive is smaller), its
// probability tables and one read-ahead buffer of coded bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stream/coded_data_errors.h"
#include "stream/coded_input_filter.h"

// The most memory the decoder may take: a 64 MiB dictionary, the largest
// mkpkg writes, and a margin for the decoder's tables.
constexpr uint64_t kLzmaMemoryLimit = 65ull << 20;

class LzmaDataError : public CodedDataError {
 public:
  explicit LzmaDataError(const std::string& what) : CodedDataError("damaged LZMA data: " + what) {}
};

class LzmaMemoryError : public CodedLimitError {
 public:
  using CodedLimitError::CodedLimitError;
};

class LzmaDecodeFilter : public CodedInputFilter {
 public:
  // Reads the coded bytes from source, which it owns and frees (closes).
  // memory_limit may only be lowered below kLzmaMemoryLimit.
  explicit LzmaDecodeFilter(std::unique_ptr<Stream> source,
                            uint64_t memory_limit = kLzmaMemoryLimit);
  ~LzmaDecodeFilter() override;

  // Up to count decoded bytes; fewer only at the end of the stream (0 once
  // nothing is left), after its index and footer have been checked. A
  // count of 0 or less returns 0 and reads nothing. Raises the errors
  // above; errors of the source pass through unchanged.
  int32_t Read(void* buffer, int32_t count) override;
  // Writing and flushing: CodedInputFilter.

 private:
  // Reads the next coded bytes; false at the end of the source.
  bool FillInput();
  // After the stream's end: anything more is damage.
  void RefuseTrailingData();
  // The check the stream names, once its header is read.
  void CheckTheCheck();
  [[noreturn]] void RaiseError(int code);

  struct LzmaState;
  std::unique_ptr<LzmaState> state_;
  uint64_t memory_limit_;
  bool any_input_ = false;
  bool stream_ended_ = false;
};
