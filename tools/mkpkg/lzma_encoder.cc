/*
 * Compresses bytes into one .xz stream through liblzma. The constructor sets up the encoder; Write
 * and Finish both go through Step, which drains the encoder's output into out_ one buffer at a
 * time. The stream is complete only after Finish: destroying the object without it frees the
 * encoder but writes no ending.
 */
#include "tools/mkpkg/lzma_encoder.h"

#include <lzma.h>

#include <algorithm>
#include <string>

#include "platform/errors.h"

namespace {

constexpr size_t kOutputBuffer = 64 * 1024;

lzma_options_lzma PresetOptions(int level) {
  lzma_options_lzma options;
  // The range is checked before the cast, since a negative level would turn into preset flag bits.
  // lzma_lzma_preset returns true on failure.
  if (level < kLzmaMinLevel || level > kLzmaMaxLevel ||
      lzma_lzma_preset(&options, static_cast<uint32_t>(level) | LZMA_PRESET_EXTREME)) {
    throw Exception("LZMA refused the level " + std::to_string(level));
  }
  return options;
}

}  // namespace

uint32_t LzmaDictionaryFor(int level, int64_t content_size) {
  uint32_t dictionary = PresetOptions(level).dict_size;
  if (content_size >= 0 && content_size < dictionary) {
    // At level 9, 1,000,000 bytes get a dictionary of 1,000,000 instead of 64 MiB; 100 bytes, or
    // none, get LZMA_DICT_SIZE_MIN, which is 4096.
    dictionary = static_cast<uint32_t>(std::max<int64_t>(content_size, LZMA_DICT_SIZE_MIN));
  }
  return dictionary;
}

struct LzmaEncodeStream::LzmaState {
  lzma_stream stream = LZMA_STREAM_INIT;
  // Runs also when the encoder's constructor throws, as state_ is already built by then.
  ~LzmaState() { lzma_end(&stream); }
};

LzmaEncodeStream::LzmaEncodeStream(Stream& out, const LzmaEncodeOptions& options)
    : out_(out), state_(std::make_unique<LzmaState>()), buffer_(kOutputBuffer) {
  lzma_options_lzma lzma2 = PresetOptions(options.level);
  lzma2.dict_size = LzmaDictionaryFor(options.level, options.content_size);
  // No position bits: the preset's two suit data of 4-byte units, while the
  // archive's bodies (code, text) are bytes. Smaller on both kinds of tree
  // measured (docs/benchmarks.md); every reader takes any setting.
  lzma2.pb = 0;
  const lzma_filter filters[] = {
      {LZMA_FILTER_LZMA2, &lzma2},
      {LZMA_VLI_UNKNOWN, nullptr},
  };
  lzma_ret ret = lzma_stream_encoder(&state_->stream, filters, LZMA_CHECK_CRC64);
  if (ret == LZMA_MEM_ERROR) throw Exception("not enough memory for the LZMA encoder");
  if (ret != LZMA_OK) {
    throw Exception("LZMA refused its settings (error " + std::to_string(static_cast<int>(ret)) +
                    ")");
  }
}

LzmaEncodeStream::~LzmaEncodeStream() = default;

void LzmaEncodeStream::Step(const void* data, size_t size, bool finish) {
  lzma_stream& stream = state_->stream;
  stream.next_in = static_cast<const uint8_t*>(data);
  stream.avail_in = size;
  for (;;) {
    stream.next_out = buffer_.data();
    stream.avail_out = buffer_.size();
    const lzma_ret ret = lzma_code(&stream, finish ? LZMA_FINISH : LZMA_RUN);
    if (ret != LZMA_OK && ret != LZMA_STREAM_END) {
      throw Exception("LZMA encoding failed (error " + std::to_string(static_cast<int>(ret)) +
                      ")");
    }
    const size_t produced = buffer_.size() - stream.avail_out;
    if (produced > 0) out_.WriteBuffer(buffer_.data(), static_cast<int32_t>(produced));
    if (ret == LZMA_STREAM_END) return;
    // A full buffer may mean that more output is waiting, so a plain write ends only when there is
    // room to spare.
    if (!finish && stream.avail_in == 0 && stream.avail_out > 0) return;
  }
}

int32_t LzmaEncodeStream::Write(const void* buffer, int32_t count) {
  if (count <= 0 || finished_) return 0;
  Step(buffer, static_cast<size_t>(count), false);
  return count;
}

void LzmaEncodeStream::Finish() {
  if (finished_) return;
  // Set before the last step, so that a Finish that throws is not run again by a second call.
  finished_ = true;
  Step(nullptr, 0, true);
}
