/*
 * Wraps a Zstandard compression context as a write-only stream. The constructor fixes every
 * setting before any data arrives; Write and Finish then both go through Step, which drains the
 * library's output through buffer_ into the target stream. The destructor only frees the context,
 * so without Finish the frame stays incomplete.
 */
#include "tools/mkpkg/zstd_encoder.h"

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_c_enableLongDistanceMatching sizes
#include <zstd.h>

#include <algorithm>
#include <string>

#include "platform/errors.h"
#include "stream/zstd_decode_filter.h"

namespace {

void Set(ZSTD_CCtx* context, ZSTD_cParameter parameter, int value, const char* what) {
  size_t result = ZSTD_CCtx_setParameter(context, parameter, value);
  if (ZSTD_isError(result)) {
    throw Exception(std::string("Zstandard refused ") + what + " " + std::to_string(value) +
                    " (" + ZSTD_getErrorName(result) + ")");
  }
}

}  // namespace

// Counts up from the library's minimum until the window covers the content: 1048576 bytes give 20,
// one byte more gives 21. A negative size keeps the loop running to the limit, and larger content
// also stops there.
int ZstdWindowLogFor(int64_t content_size) {
  int log = ZSTD_WINDOWLOG_MIN;
  while (log < kZstdWindowLogLimit && (content_size < 0 || (int64_t{1} << log) < content_size)) {
    ++log;
  }
  return log;
}

int ZstdMinLevel() { return 1; }
int ZstdMaxLevel() { return ZSTD_maxCLevel(); }

ZstdEncodeStream::ZstdEncodeStream(Stream& out, const ZstdEncodeOptions& options)
    : out_(out), context_(ZSTD_createCCtx()), buffer_(ZSTD_CStreamOutSize()) {
  if (!context_) throw Exception("not enough memory for the Zstandard encoder");
  try {
    Set(context_, ZSTD_c_compressionLevel, options.level, "the level");
    Set(context_, ZSTD_c_checksumFlag, options.checksum ? 1 : 0, "the checksum");
    Set(context_, ZSTD_c_windowLog, ZstdWindowLogFor(options.content_size), "the window log");
    Set(context_, ZSTD_c_enableLongDistanceMatching, 1, "long-distance matching");
    // A library built without workers packs on the caller's thread.
    if (options.workers > 0) {
      ZSTD_CCtx_setParameter(context_, ZSTD_c_nbWorkers, options.workers);
    }
    // The pledge puts the content size into the frame header. The library then holds the caller to
    // it and reports an error when the frame ends with a different count.
    if (options.content_size >= 0) {
      size_t result =
          ZSTD_CCtx_setPledgedSrcSize(context_, static_cast<unsigned long long>(options.content_size));
      if (ZSTD_isError(result)) throw Exception("Zstandard refused the content size");
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the context must be
    // freed here.
    ZSTD_freeCCtx(context_);
    throw;
  }
}

ZstdEncodeStream::~ZstdEncodeStream() { ZSTD_freeCCtx(context_); }

size_t ZstdEncodeStream::Step(const void* data, size_t size, int directive) {
  ZSTD_inBuffer in{data, size, 0};
  size_t left;
  do {
    ZSTD_outBuffer out{buffer_.data(), buffer_.size(), 0};
    left = ZSTD_compressStream2(context_, &out, &in, static_cast<ZSTD_EndDirective>(directive));
    if (ZSTD_isError(left)) {
      throw Exception(std::string("Zstandard encoding failed: ") + ZSTD_getErrorName(left));
    }
    if (out.pos > 0) out_.WriteBuffer(buffer_.data(), static_cast<int32_t>(out.pos));
  } while (in.pos < in.size || (directive == ZSTD_e_end && left > 0));
  return left;
}

int32_t ZstdEncodeStream::Write(const void* buffer, int32_t count) {
  if (count <= 0 || finished_) return 0;
  Step(buffer, static_cast<size_t>(count), ZSTD_e_continue);
  return count;
}

void ZstdEncodeStream::Finish() {
  if (finished_) return;
  // Set before the flush, so an end that throws is not tried again by a second call.
  finished_ = true;
  Step(nullptr, 0, ZSTD_e_end);
}
