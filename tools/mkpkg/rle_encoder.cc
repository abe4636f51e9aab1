#include "tools/mkpkg/rle_encoder.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"
#include "stream/rle_packet.h"

namespace {

constexpr int64_t kMaxPacket = kRleMaxCount;
constexpr size_t kCheckEvery = 4096;
constexpr size_t kPendingLimit = 64 * 1024;

size_t RingSize(size_t window) {
  size_t size = 1024;
  while (size < window) size <<= 1;
  return size;
}

}  // namespace

RleEncodeStream::RleEncodeStream(Stream& out, size_t window_limit)
    : out_(out), window_limit_(std::max<size_t>(window_limit, 4 * (kMaxPacket + 1))) {
  // Positions base..end, at most window_limit_ + 1 of them, share no slot.
  const size_t ring = RingSize(window_limit_ + 1);
  mask_ = ring - 1;
  check_every_ = std::min(kCheckEvery, window_limit_ / 4);
  cost_.reset(new int64_t[ring]);
  link_.reset(new uint8_t[ring]);
  bytes_.reset(new uint8_t[ring]);
  marks_.reset(new uint8_t[ring]());
  path_.reserve(ring);
  pending_.reserve(kPendingLimit + 2 * (kMaxPacket + 1));
  Cost(0) = 0;
  Link(0) = 0;
}

int32_t RleEncodeStream::Read(void*, int32_t) { return 0; }

int64_t RleEncodeStream::Seek(int64_t, SeekOrigin) { return 0; }

int32_t RleEncodeStream::Write(const void* buffer, int32_t count) {
  if (finished_) throw EWriteError();
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  for (int32_t k = 0; k < count;) {
    const int32_t n = static_cast<int32_t>(
        std::min<int64_t>(count - k, static_cast<int64_t>(check_every_ - since_check_)));
    AddBytes(in + k, static_cast<size_t>(n));
    k += n;
    since_check_ += static_cast<size_t>(n);
    if (since_check_ >= check_every_) TryCommit();
  }
  return count < 0 ? 0 : count;
}

void RleEncodeStream::AddBytes(const uint8_t* in, size_t n) {
  // The hot loop: the state lives in locals, so that the compiler keeps it
  // in registers.
  MinQueue& lq = literal_min_;
  MinQueue& rq = repeat_min_;
  int64_t* const cost = cost_.get();
  uint8_t* const link = link_.get();
  uint8_t* const bytes = bytes_.get();
  const size_t mask = mask_;
  const int64_t base = base_;
  int64_t i = end_;  // each byte lies between positions i and i+1
  int64_t cost_i = cost[static_cast<size_t>(i) & mask];
  uint8_t last = last_byte_;
  uint32_t lh = lq.head, lt = lq.tail, rh = rq.head, rt = rq.tail;
  for (const uint8_t* p = in; p != in + n; ++p, ++i) {
    const uint8_t byte = *p;
    // Literal: the least g(j) - j over the last 127 positions.
    const int64_t literal_i = cost_i - i;
    while (lh != lt && lq.value[(lt - 1) & 255] >= literal_i) --lt;
    lq.at[lt & 255] = i;
    lq.value[lt & 255] = literal_i;
    ++lt;
    if (lq.at[lh & 255] + kMaxPacket < i + 1) ++lh;  // one position leaves per byte
    // Repeat: the least g(j) since the current run began.
    if (i == base || byte != last) rh = rt;
    while (rh != rt && rq.value[(rt - 1) & 255] >= cost_i) --rt;
    rq.at[rt & 255] = i;
    rq.value[rt & 255] = cost_i;
    ++rt;
    if (rq.at[rh & 255] + kMaxPacket < i + 1) ++rh;

    const int64_t jl = lq.at[lh & 255];
    const int64_t jr = rq.at[rh & 255];
    const int64_t literal_cost = lq.value[lh & 255] + 2 + i;  // g(jl) + 1 + (i + 1 - jl)
    const int64_t repeat_cost = rq.value[rh & 255] + 2;
    const bool repeat = repeat_cost < literal_cost || (repeat_cost == literal_cost && jr > jl);
    const size_t next = static_cast<size_t>(i + 1) & mask;
    if (repeat) {
      cost_i = repeat_cost;
      link[next] = static_cast<uint8_t>(0x80 | (i + 1 - jr));
    } else {
      cost_i = literal_cost;
      link[next] = static_cast<uint8_t>(i + 1 - jl);
    }
    cost[next] = cost_i;
    bytes[static_cast<size_t>(i) & mask] = byte;
    last = byte;
  }
  lq.head = lh;
  lq.tail = lt;
  rq.head = rh;
  rq.tail = rt;
  end_ = i;
  last_byte_ = last;
}

void RleEncodeStream::TryCommit() {
  since_check_ = 0;
  const int64_t end = end_;
  const int64_t lo = std::max(end - (kMaxPacket - 1), base_);
  // Walk the back-links of every frontier position together, latest first,
  // until one position is left: the position all of them pass through.
  for (int64_t q = lo; q <= end; ++q) Mark(q) = 1;
  int64_t alive = end - lo + 1;
  int64_t meet = base_;
  for (int64_t q = end; q > base_; --q) {
    if (!Mark(q)) continue;
    if (alive == 1) {
      meet = q;
      break;
    }
    Mark(q) = 0;
    const int64_t from = q - (Link(q) & 0x7F);
    if (Mark(from)) {
      --alive;
    } else {
      Mark(from) = 1;
    }
  }
  // Only the meeting position (or the base) can still be marked.
  Mark(meet) = 0;
  if (meet > base_) {
    CommitUpTo(meet);
  } else if (static_cast<size_t>(end - base_) + window_limit_ / 4 > window_limit_) {
    // The next check would find the window over its limit.
    int64_t q = end;
    while (q > base_ + (end - base_) / 2) q -= Link(q) & 0x7F;
    ++forced_cuts_;
    if (q > base_) ForceCut(q);
  }
}

void RleEncodeStream::ForceCut(int64_t upto) {
  CommitUpTo(upto);
  // Positions after the cut may have come from before it; work them out
  // again from the new base. Their bytes are still in the ring.
  std::vector<uint8_t> rest;
  for (int64_t q = upto; q < end_; ++q) rest.push_back(Byte(q));
  end_ = upto;
  literal_min_.clear();
  repeat_min_.clear();
  AddBytes(rest.data(), rest.size());
}

void RleEncodeStream::CommitUpTo(int64_t upto) {
  path_.clear();
  for (int64_t q = upto; q > base_; q -= Link(q) & 0x7F) {
    path_.push_back(static_cast<uint32_t>(q - base_));
  }
  int64_t from = base_;
  for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
    const int64_t to = base_ + *it;
    EmitPacket(from, to, (Link(to) & 0x80) != 0);
    from = to;
  }
  base_ = upto;
  for (MinQueue* q : {&literal_min_, &repeat_min_}) {
    while (!q->empty() && q->front() < base_) ++q->head;
  }
  if (pending_.size() >= kPendingLimit) FlushPending();
}

void RleEncodeStream::EmitPacket(int64_t from, int64_t to, bool repeat) {
  const auto n = static_cast<uint8_t>(to - from);
  if (repeat) {
    pending_.push_back(static_cast<uint8_t>(kRleRepeatBit | n));
    pending_.push_back(Byte(from));
    return;
  }
  pending_.push_back(n);
  const size_t at = pending_.size();
  pending_.resize(at + n);
  // The literal bytes may wrap round the end of the ring.
  const size_t start = static_cast<size_t>(from) & mask_;
  const size_t first = std::min<size_t>(n, mask_ + 1 - start);
  std::memcpy(&pending_[at], &bytes_[start], first);
  std::memcpy(&pending_[at + first], &bytes_[0], n - first);
}

void RleEncodeStream::FlushPending() {
  if (pending_.empty()) return;
  out_.WriteBuffer(pending_.data(), static_cast<int32_t>(pending_.size()));
  coded_size_ += static_cast<int64_t>(pending_.size());
  pending_.clear();
}

void RleEncodeStream::Finish() {
  if (finished_) return;
  finished_ = true;
  CommitUpTo(end_);
  FlushPending();
}
