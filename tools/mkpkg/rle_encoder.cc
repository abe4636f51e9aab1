#include "tools/mkpkg/rle_encoder.h"

#include <algorithm>

#include "platform/errors.h"
#include "stream/rle_packet.h"

namespace {

constexpr size_t kMaxPacket = kRleMaxCount;
constexpr size_t kCheckEvery = 4096;
constexpr size_t kPendingLimit = 64 * 1024;

}  // namespace

RleEncodeStream::RleEncodeStream(Stream& out, size_t window_limit)
    : out_(out), window_limit_(std::max<size_t>(window_limit, 4 * (kMaxPacket + 1))) {
  nodes_.push_back({0, 0, false});
}

int32_t RleEncodeStream::Read(void*, int32_t) { return 0; }

int64_t RleEncodeStream::Seek(int64_t, SeekOrigin) { return 0; }

int32_t RleEncodeStream::Write(const void* buffer, int32_t count) {
  if (finished_) throw EWriteError();
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  for (int32_t k = 0; k < count; ++k) {
    Add(in[k]);
    if (++since_check_ >= std::min(kCheckEvery, window_limit_ / 4)) TryCommit();
  }
  return count < 0 ? 0 : count;
}

void RleEncodeStream::Add(uint8_t byte) {
  const size_t i = bytes_.size();  // the new byte lies between nodes i and i+1
  auto literal_value = [this](size_t j) { return nodes_[j].cost - static_cast<int64_t>(j); };

  while (!literal_min_.empty() && literal_value(literal_min_.back()) >= literal_value(i)) {
    literal_min_.pop_back();
  }
  literal_min_.push_back(i);
  while (literal_min_.front() + kMaxPacket < i + 1) literal_min_.pop_front();

  if (i == 0 || bytes_[i - 1] != byte) {
    run_start_ = i;
    repeat_min_.clear();
  }
  while (!repeat_min_.empty() && nodes_[repeat_min_.back()].cost >= nodes_[i].cost) {
    repeat_min_.pop_back();
  }
  repeat_min_.push_back(i);
  while (repeat_min_.front() + kMaxPacket < i + 1) repeat_min_.pop_front();

  const size_t jl = literal_min_.front();
  const size_t jr = repeat_min_.front();
  const int64_t literal_cost = nodes_[jl].cost + 1 + static_cast<int64_t>(i + 1 - jl);
  const int64_t repeat_cost = nodes_[jr].cost + 2;
  const bool repeat = repeat_cost < literal_cost || (repeat_cost == literal_cost && jr > jl);
  const size_t from = repeat ? jr : jl;
  nodes_.push_back({repeat ? repeat_cost : literal_cost, static_cast<uint8_t>(i + 1 - from), repeat});
  bytes_.push_back(byte);
}

void RleEncodeStream::TryCommit() {
  since_check_ = 0;
  const size_t end = nodes_.size() - 1;
  const size_t lo = end > kMaxPacket - 1 ? end - (kMaxPacket - 1) : 0;
  // Walk the back-links of every frontier position together, latest first,
  // until one position is left: the position all of them pass through.
  marks_.assign(end + 1, 0);
  size_t alive = end - lo + 1;
  std::fill(marks_.begin() + static_cast<std::ptrdiff_t>(lo), marks_.end(), 1);
  size_t meet = 0;
  for (size_t p = end; p > 0; --p) {
    if (!marks_[p]) continue;
    if (alive == 1) {
      meet = p;
      break;
    }
    marks_[p] = 0;
    size_t q = p - nodes_[p].back;
    if (marks_[q]) {
      --alive;
    } else {
      marks_[q] = 1;
    }
  }
  if (meet > 0) {
    CommitUpTo(meet);
  } else if (nodes_.size() + window_limit_ / 4 > window_limit_) {
    // The next check would find the window over its limit.
    size_t p = end;
    while (p > end / 2) p -= nodes_[p].back;
    ++forced_cuts_;
    if (p > 0) ForceCut(p);
  }
}

void RleEncodeStream::ForceCut(size_t upto) {
  CommitUpTo(upto);
  // Positions after the cut may have come from before it; work them out
  // again from the new base.
  std::vector<uint8_t> rest(bytes_);
  bytes_.clear();
  nodes_.resize(1);
  literal_min_.clear();
  repeat_min_.clear();
  run_start_ = 0;
  for (uint8_t b : rest) Add(b);
}

void RleEncodeStream::CommitUpTo(size_t upto) {
  std::vector<size_t> path;
  for (size_t p = upto; p > 0; p -= nodes_[p].back) path.push_back(p);
  size_t from = 0;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    EmitPacket(from, *it, nodes_[*it].repeat);
    from = *it;
  }
  const auto shift = static_cast<std::ptrdiff_t>(upto);
  bytes_.erase(bytes_.begin(), bytes_.begin() + shift);
  nodes_.erase(nodes_.begin(), nodes_.begin() + shift);
  nodes_[0].back = 0;
  for (std::deque<size_t>* d : {&literal_min_, &repeat_min_}) {
    while (!d->empty() && d->front() < upto) d->pop_front();
    for (size_t& j : *d) j -= upto;
  }
  run_start_ = run_start_ > upto ? run_start_ - upto : 0;
  if (pending_.size() >= kPendingLimit) FlushPending();
}

void RleEncodeStream::EmitPacket(size_t from, size_t to, bool repeat) {
  const auto n = static_cast<uint8_t>(to - from);
  if (repeat) {
    pending_.push_back(static_cast<uint8_t>(kRleRepeatBit | n));
    pending_.push_back(bytes_[from]);
  } else {
    pending_.push_back(n);
    pending_.insert(pending_.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(from),
                    bytes_.begin() + static_cast<std::ptrdiff_t>(to));
  }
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
  CommitUpTo(nodes_.size() - 1);
  FlushPending();
}
