#include "install/body_arena.h"

#include <algorithm>

size_t BodyArena::PlaceFor(size_t size) const {
  if (spans_.empty()) return size <= capacity_ ? 0 : capacity_;
  const size_t tail = spans_.front().offset;
  if (head_ > tail) {
    // In use: [tail, head_). Free: the end of the block, then its start.
    if (capacity_ - head_ >= size) return head_;
    return size <= tail ? 0 : capacity_;
  }
  // Wrapped, in use: [tail, end) and [0, head_). Free: [head_, tail).
  return tail - head_ >= size ? head_ : capacity_;
}

char* BodyArena::Take(size_t size) {
  // An empty body takes one byte too: every body then has an address of
  // its own, which is how GiveBack finds it.
  const size_t need = std::max<size_t>(size, 1);
  if (spans_.empty()) head_ = 0;
  const size_t at = PlaceFor(need);
  if (at == capacity_) return nullptr;
  if (!block_) block_.reset(new char[capacity_]);
  spans_.push_back({at, need, false});
  head_ = at + need;
  return block_.get() + at;
}

void BodyArena::GiveBack(const char* body) {
  const auto offset = static_cast<size_t>(body - block_.get());
  for (Span& span : spans_) {
    if (span.offset == offset && !span.given_back) {
      span.given_back = true;
      break;
    }
  }
  // At most the writers' queue and one body more are held: erasing from the
  // front of so short a list costs less than a deque's code.
  size_t done = 0;
  while (done < spans_.size() && spans_[done].given_back) ++done;
  spans_.erase(spans_.begin(), spans_.begin() + static_cast<std::ptrdiff_t>(done));
}
