#include "stream/prefixed_stream.h"

#include <algorithm>
#include <cstring>

int32_t PrefixedStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  if (at_ < prefix_.size()) {
    size_t n = std::min(prefix_.size() - at_, static_cast<size_t>(count));
    std::memcpy(buffer, prefix_.data() + at_, n);
    at_ += n;
    return static_cast<int32_t>(n);
  }
  return rest_->Read(buffer, count);
}
