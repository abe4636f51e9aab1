/*
 * Builds one frame from two sources. The constructor writes the frame header; Write sends the head
 * through head_ and splice_ to the target, then gathers the tail in raw_ and emits it as raw
 * blocks. Finish adds the last block and the checksum. All parts share out_, so the head's blocks
 * must be completely out before the first raw block, and hash_ sees the uncoded bytes of both
 * parts.
 */
#include "tools/mkpkg/zstd_storing_stream.h"

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_frameHeaderSize
#include <zstd.h>

#include <algorithm>
#include <string>

#include "platform/errors.h"

namespace {

// The largest block the format allows, and so the smallest window that
// holds a full raw block.
constexpr size_t kBlockMax = 128 * 1024;
// The log of kBlockMax: 1 << 17 is 131072.
constexpr int kBlockMaxLog = 17;
constexpr size_t kBlockHeaderSize = 3;
constexpr uint32_t kLastBlock = 1;
constexpr uint32_t kRawBlock = 0;
constexpr uint32_t kRleBlock = 1;
// Frame header descriptor: an 8-byte content size, a window descriptor
// (not a single segment), the content checksum, no dictionary.
constexpr uint8_t kDescriptor = 0xC4;
// Four magic bytes and the descriptor, the least ZSTD_frameHeaderSize needs to tell the full
// header length.
constexpr size_t kMagicAndDescriptor = 5;

std::string Le(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// Packs the last flag into bit 0, the type into bits 1 and 2 and the size above them. A last raw
// block of 131072 bytes gives 0x100001, stored as 01 00 10.
std::string BlockHeader(uint32_t type, size_t size, bool last) {
  return Le(static_cast<uint32_t>(size) << 3 | type << 1 | (last ? kLastBlock : 0),
            kBlockHeaderSize);
}

}  // namespace

// Receives the library's frame for the head and passes its blocks on, less
// its frame header, with the last block marked as not the last (an empty
// raw last block is dropped). The frame has no checksum, so nothing follows.
class ZstdStoringStream::BlockSplice : public Stream {
 public:
  explicit BlockSplice(Stream& out) : out_(out) {}
  int32_t Read(void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

  int32_t Write(const void* buffer, int32_t count) override {
    const char* p = static_cast<const char*>(buffer);
    // The encoder's output may be cut anywhere, even inside a header. Header bytes are therefore
    // taken one at a time and kept in pending_ across calls, while block bodies pass straight
    // through in bulk.
    for (int32_t left = count; left > 0;) {
      size_t n;
      if (body_left_ > 0) {
        n = static_cast<size_t>(std::min<int64_t>(left, body_left_));
        out_.WriteBuffer(p, static_cast<int32_t>(n));
        body_left_ -= static_cast<int64_t>(n);
      } else {
        n = TakeHeaderByte(*p);
      }
      p += n;
      left -= static_cast<int32_t>(n);
    }
    return count;
  }

  // ended_ is set as soon as the last block's header is read, so its body may still be due.
  bool ended() const { return ended_ && body_left_ == 0; }

 private:
  size_t TakeHeaderByte(char byte) {
    if (ended_) throw Exception("Internal error: data after the last Zstandard block");
    pending_ += byte;
    if (!frame_header_done_) {
      // The length is checked after each byte, so the header is dropped exactly where it ends and
      // the next byte starts a block header. An error code from the library is a huge value and
      // never matches.
      if (pending_.size() >= kMagicAndDescriptor &&
          pending_.size() == ZSTD_frameHeaderSize(pending_.data(), pending_.size())) {
        frame_header_done_ = true;
        pending_.clear();
      }
      return 1;
    }
    if (pending_.size() < kBlockHeaderSize) return 1;
    uint32_t header = 0;
    for (int i = 2; i >= 0; --i) header = header << 8 | static_cast<uint8_t>(pending_[i]);
    pending_.clear();
    const bool last = header & kLastBlock;
    const uint32_t type = header >> 1 & 3;
    const size_t size = header >> 3;
    ended_ = last;
    // For an RLE block the size field is the decoded length; the body is a single byte to repeat.
    body_left_ = type == kRleBlock ? 1 : static_cast<int64_t>(size);
    // An empty raw block has no body and adds nothing. The return comes after ended_ is set, so
    // dropping the last block still counts as the end.
    if (type == kRawBlock && size == 0) return 1;
    const std::string kept = BlockHeader(type, size, false);
    out_.WriteBuffer(kept.data(), static_cast<int32_t>(kept.size()));
    return 1;
  }

  Stream& out_;
  std::string pending_;
  bool frame_header_done_ = false;
  bool ended_ = false;
  int64_t body_left_ = 0;
};

ZstdStoringStream::ZstdStoringStream(Stream& out, const ZstdEncodeOptions& options,
                                     int64_t stored_size)
    : out_(out),
      content_size_(options.content_size),
      head_size_(options.content_size - stored_size) {
  // An unknown content size of -1 is caught here too, as it makes head_size_ negative.
  if (stored_size <= 0 || head_size_ <= 0) {
    throw Exception("Internal error: a stored tail needs a head and a known content size");
  }
  ZstdEncodeOptions head = options;
  head.content_size = head_size_;
  // hash_ covers the whole content instead, and checksum bytes after the head's last block would
  // make BlockSplice throw.
  head.checksum = false;
  // A head of 1000 bytes needs only log 10, but is raised to 17 so that a full raw block fits. The
  // descriptor byte below is then (17 - 10) << 3, or 56.
  const int window_log = std::max(ZstdWindowLogFor(head_size_), kBlockMaxLog);
  const std::string header = std::string("\x28\xB5\x2F\xFD", 4) + static_cast<char>(kDescriptor) +
                             static_cast<char>((window_log - 10) << 3) +
                             Le(static_cast<uint64_t>(content_size_), 8);
  out_.WriteBuffer(header.data(), static_cast<int32_t>(header.size()));
  splice_ = std::make_unique<BlockSplice>(out_);
  head_ = std::make_unique<ZstdEncodeStream>(*splice_, head);
  raw_.reserve(kBlockMax);
}

ZstdStoringStream::~ZstdStoringStream() = default;

int32_t ZstdStoringStream::Write(const void* buffer, int32_t count) {
  if (count <= 0 || finished_) return 0;
  const char* p = static_cast<const char*>(buffer);
  hash_.Update(p, static_cast<size_t>(count));
  int64_t left = count;
  if (written_ < head_size_) {
    // One call may straddle the boundary: with a head of 70 bytes, a first write of 80 sends 70 to
    // the encoder and 10 to raw_.
    const int64_t n = std::min(left, head_size_ - written_);
    head_->WriteBuffer(p, static_cast<int32_t>(n));
    written_ += n;
    p += n;
    left -= n;
    // Flushes the head's remaining blocks through splice_ now, because EmitRaw writes to out_
    // directly and would otherwise get ahead of them.
    if (written_ == head_size_) head_->Finish();
  }
  while (left > 0) {
    // A full block goes out only once more follows: the last must be marked.
    if (raw_.size() == kBlockMax) EmitRaw(false);
    const size_t n = std::min<size_t>(static_cast<size_t>(left), kBlockMax - raw_.size());
    raw_.insert(raw_.end(), p, p + n);
    written_ += static_cast<int64_t>(n);
    p += n;
    left -= static_cast<int64_t>(n);
  }
  return count;
}

// Clearing raw_ keeps its reserved capacity for the next block. A tail of 300000 bytes leaves as
// two blocks of 131072 and a last one of 37856.
void ZstdStoringStream::EmitRaw(bool last) {
  const std::string header = BlockHeader(kRawBlock, raw_.size(), last);
  out_.WriteBuffer(header.data(), static_cast<int32_t>(header.size()));
  out_.WriteBuffer(raw_.data(), static_cast<int32_t>(raw_.size()));
  raw_.clear();
}

void ZstdStoringStream::Finish() {
  if (finished_) return;
  finished_ = true;
  // Once this passes, raw_ holds at least one byte: the tail is never empty, and Write keeps its
  // latest block back for this call to mark as last.
  if (written_ != content_size_ || !splice_->ended()) {
    throw Exception("Internal error: " + std::to_string(written_) +
                    " bytes written to a frame of " + std::to_string(content_size_));
  }
  EmitRaw(true);
  const std::string checksum = Le(hash_.Digest() & 0xFFFFFFFFu, 4);
  out_.WriteBuffer(checksum.data(), static_cast<int32_t>(checksum.size()));
}
