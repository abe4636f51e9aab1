#include "stream/lzma_decode_filter.h"

#include <lzma.h>

#include <algorithm>

namespace {

// Coded bytes read ahead per source read. The decoder takes input in any
// amount; this is only the size of the reads from the archive file.

std::string Mib(uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20); }

// Our own words for the decoder's return codes.
std::string ErrorText(lzma_ret code) {
  switch (code) {
    case LZMA_FORMAT_ERROR:
      return "it does not begin with an xz stream";
    case LZMA_OPTIONS_ERROR:
      return "it asks for a filter or an option this reader does not support";
    case LZMA_DATA_ERROR:
      return "its data or one of its checks is damaged";
    case LZMA_BUF_ERROR:
      return "it ends before its stream does";
    case LZMA_NO_CHECK:
      return "the stream carries no check";
    case LZMA_MEM_ERROR:
      return "not enough memory for its dictionary";
    default:
      return "decoder error " + std::to_string(static_cast<int>(code));
  }
}

}  // namespace

struct LzmaDecodeFilter::LzmaState {
  lzma_stream stream = LZMA_STREAM_INIT;
  ~LzmaState() { lzma_end(&stream); }
};

LzmaDecodeFilter::LzmaDecodeFilter(std::unique_ptr<Stream> source, uint64_t memory_limit)
    : CodedInputFilter(std::move(source)),
      state_(std::make_unique<LzmaState>()),
      memory_limit_(std::min(memory_limit, kLzmaMemoryLimit)) {
  // Told of the check before the first block, so that a stream without
  // one, or with one the Windows build leaves out, is refused alike.
  lzma_ret ret = lzma_stream_decoder(&state_->stream, memory_limit_,
                                     LZMA_TELL_NO_CHECK | LZMA_TELL_ANY_CHECK);
  if (ret != LZMA_OK) Throw<Exception>("not enough memory for the LZMA decoder");
}

LzmaDecodeFilter::~LzmaDecodeFilter() = default;

bool LzmaDecodeFilter::FillInput() {
  const size_t got = ReadSource();
  if (got == 0) return false;
  any_input_ = true;
  state_->stream.next_in = input();
  state_->stream.avail_in = got;
  return true;
}

void LzmaDecodeFilter::CheckTheCheck() {
  const lzma_check check = lzma_get_check(&state_->stream);
  if (check != LZMA_CHECK_CRC64 && check != LZMA_CHECK_CRC32) {
    Throw<LzmaDataError>("the stream's check (type " + std::to_string(static_cast<int>(check)) +
                        ") is neither CRC-64 nor CRC-32");
  }
}

void LzmaDecodeFilter::RaiseError(int code) {
  if (code == LZMA_MEMLIMIT_ERROR) {
    Throw<LzmaMemoryError>("the LZMA data needs " + Mib(lzma_memusage(&state_->stream)) +
                          " MiB of memory to decode; at most " + Mib(memory_limit_) +
                          " MiB are allowed");
  }
  if (code == LZMA_BUF_ERROR && !any_input_) Throw<LzmaDataError>("it is empty");
  Throw<LzmaDataError>(ErrorText(static_cast<lzma_ret>(code)));
}

void LzmaDecodeFilter::RefuseTrailingData() {
  if (state_->stream.avail_in > 0 || FillInput()) {
    Throw<LzmaDataError>("more data follows the end of its stream");
  }
}

int32_t LzmaDecodeFilter::Read(void* buffer, int32_t count) {
  if (count <= 0 || stream_ended_) return 0;
  lzma_stream& stream = state_->stream;
  stream.next_out = static_cast<uint8_t*>(buffer);
  stream.avail_out = static_cast<size_t>(count);
  while (stream.avail_out > 0) {
    if (stream.avail_in == 0) FillInput();
    // At the source's end the decoder is told so: a stream cut short then
    // ends in LZMA_BUF_ERROR instead of waiting for more.
    const lzma_ret ret = lzma_code(&stream, source_ended() ? LZMA_FINISH : LZMA_RUN);
    if (ret == LZMA_GET_CHECK) {
      CheckTheCheck();
    } else if (ret == LZMA_STREAM_END) {
      stream_ended_ = true;
      RefuseTrailingData();
      break;
    } else if (ret != LZMA_OK) {
      RaiseError(ret);
    }
  }
  return static_cast<int32_t>(static_cast<size_t>(count) - stream.avail_out);
}
