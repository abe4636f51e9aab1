#include "stream/zstd_decode_filter.h"

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_getFrameHeader, ZSTD_d_windowLogMax
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>

namespace {

constexpr size_t kMagicSize = 4;
// Coded bytes read ahead per source read. The decoder takes input in any
// amount; this is only the size of the reads from the archive file.
// Bit 4 of the frame header's descriptor byte is unused; no writer of ours
// sets it, and a reader must ignore it, so a damaged one would go unseen.
constexpr uint8_t kUnusedDescriptorBit = 0x10;

std::string Mib(unsigned long long bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20);
}

// Our own words for the decoder's error codes: the Windows build leaves the
// library's texts out.
std::string ErrorText(ZSTD_ErrorCode code) {
  switch (code) {
    case ZSTD_error_prefix_unknown:
      return "it does not begin with a Zstandard frame";
    case ZSTD_error_checksum_wrong:
      return "the checksum of the decoded bytes does not match";
    case ZSTD_error_corruption_detected:
      return "a block is damaged";
    case ZSTD_error_frameParameter_unsupported:
      return "the frame header asks for something unsupported";
    case ZSTD_error_dictionary_wrong:
      return "the frame needs a dictionary";
    case ZSTD_error_srcSize_wrong:
      return "the decoded size does not match the frame header";
    case ZSTD_error_memory_allocation:
      return "not enough memory for its window";
    default:
      return "decoder error " + std::to_string(static_cast<int>(code));
  }
}

}  // namespace

ZstdDecodeFilter::ZstdDecodeFilter(std::unique_ptr<Stream> source, int window_log_limit)
    : CodedInputFilter(std::move(source)),
      context_(ZSTD_createDCtx()),
      window_log_limit_(std::min(window_log_limit, kZstdWindowLogLimit)) {
  if (!context_) Throw<Exception>("not enough memory for the Zstandard decoder");
  size_t set = ZSTD_DCtx_setParameter(context_, ZSTD_d_windowLogMax, window_log_limit_);
  if (ZSTD_isError(set)) {
    ZSTD_freeDCtx(context_);
    Throw<Exception>("the Zstandard decoder refused a window limit of 2^" +
                     std::to_string(window_log_limit_) + " bytes");
  }
}

ZstdDecodeFilter::~ZstdDecodeFilter() { ZSTD_freeDCtx(context_); }

bool ZstdDecodeFilter::FillInput() {
  const size_t got = ReadSource();
  if (got == 0) return false;
  in_pos_ = 0;
  in_end_ = got;
  if (!header_checked_) {
    const size_t earlier = header_.size();
    header_.append(reinterpret_cast<const char*>(input()),
                   std::min<size_t>(in_end_, ZSTD_FRAMEHEADERSIZE_MAX - earlier));
    CheckHeader();
    if (header_checked_) {
      // This fill's bytes are still in input(); only the earlier ones wait in
      // header_ to be fed first.
      header_.resize(earlier);
    } else {
      in_pos_ = in_end_;  // all of them are in header_
    }
  }
  return true;
}

void ZstdDecodeFilter::CheckHeader() {
  ZSTD_frameHeader header;
  size_t need = ZSTD_getFrameHeader(&header, header_.data(), header_.size());
  if (ZSTD_isError(need)) RaiseError(need);
  if (need > 0) {
    // Not whole yet: wait for more, unless there is no more.
    if (header_.size() >= ZSTD_FRAMEHEADERSIZE_MAX) RaiseError(need);
    return;
  }
  if (header.frameType != ZSTD_frame) {
    Throw<ZstdDataError>("it does not begin with a Zstandard frame");
  }
  if (static_cast<uint8_t>(header_[kMagicSize]) & kUnusedDescriptorBit) {
    Throw<ZstdDataError>("the frame header has its unused bit set");
  }
  if (!header.checksumFlag) Throw<ZstdDataError>("the frame carries no checksum");
  if (header.windowSize > (1ull << window_log_limit_)) {
    Throw<ZstdWindowError>("the Zstandard data needs a window of " + Mib(header.windowSize) +
                           " MiB; at most " + Mib(1ull << window_log_limit_) + " MiB are allowed");
  }
  header_checked_ = true;
}

void ZstdDecodeFilter::RaiseError(size_t code) {
  ZSTD_ErrorCode error = ZSTD_getErrorCode(code);
  if (error == ZSTD_error_frameParameter_windowTooLarge) {
    Throw<ZstdWindowError>("the Zstandard data needs a window of more than " +
                           Mib(1ull << window_log_limit_) + " MiB; at most " +
                           Mib(1ull << window_log_limit_) + " MiB are allowed");
  }
  Throw<ZstdDataError>(ErrorText(error));
}

void ZstdDecodeFilter::RefuseTrailingData() {
  if (in_pos_ < in_end_ || FillInput()) {
    Throw<ZstdDataError>("more data follows the end of its frame");
  }
}

int32_t ZstdDecodeFilter::Read(void* buffer, int32_t count) {
  if (count <= 0 || frame_ended_) return 0;
  ZSTD_outBuffer out{buffer, static_cast<size_t>(count), 0};
  while (out.pos < out.size) {
    if (in_pos_ == in_end_) FillInput();
    // The header is checked before the decoder sees the frame's blocks.
    if (!header_checked_) {
      if (!source_ended()) continue;
      Throw<ZstdDataError>(header_.empty() ? "it is empty" : "it ends before its frame does");
    }
    if (!header_.empty()) {
      // The bytes kept for the header go to the decoder first.
      ZSTD_inBuffer kept{header_.data(), header_.size(), 0};
      size_t result = ZSTD_decompressStream(context_, &out, &kept);
      if (ZSTD_isError(result)) RaiseError(result);
      header_.erase(0, kept.pos);
      continue;
    }
    const size_t before = out.pos;
    ZSTD_inBuffer in{input(), in_end_, in_pos_};
    size_t result = ZSTD_decompressStream(context_, &out, &in);
    in_pos_ = in.pos;
    if (ZSTD_isError(result)) RaiseError(result);
    if (result == 0) {
      frame_ended_ = true;
      RefuseTrailingData();
      break;
    }
    if (source_ended() && in_pos_ == in_end_ && out.pos == before) {
      Throw<ZstdDataError>("it ends before its frame does");
    }
  }
  return static_cast<int32_t>(out.pos);
}
