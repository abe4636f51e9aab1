// A stream over bytes in memory, for tests: reads and writes at a position,
// with an optional limit on the size to provoke short writes.
#pragma once

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/stream.h"

class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

  int32_t Read(void* buffer, int32_t count) override {
    if (count <= 0 || pos_ >= bytes_.size()) return 0;
    size_t n = std::min(static_cast<size_t>(count), bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    reads_++;
    return static_cast<int32_t>(n);
  }

  int32_t Write(const void* buffer, int32_t count) override {
    if (count <= 0) return 0;
    size_t room = pos_ < limit_ ? limit_ - pos_ : 0;
    size_t n = std::min(static_cast<size_t>(count), room);
    if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n);
    std::memcpy(&bytes_[pos_], buffer, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    int64_t base = origin == SeekOrigin::kBeginning ? 0
                   : origin == SeekOrigin::kCurrent ? static_cast<int64_t>(pos_)
                                                    : static_cast<int64_t>(bytes_.size());
    pos_ = static_cast<size_t>(std::max<int64_t>(0, base + offset));
    return static_cast<int64_t>(pos_);
  }

  const std::string& bytes() const { return bytes_; }
  void set_limit(size_t limit) { limit_ = limit; }
  int reads() const { return reads_; }

 private:
  std::string bytes_;
  size_t pos_ = 0;
  size_t limit_ = std::numeric_limits<size_t>::max();
  int reads_ = 0;
};
