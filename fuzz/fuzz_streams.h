// Streams for the fuzz targets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/stream.h"

// A failed check aborts, which the fuzzer reports with the input.
#define CHECK(cond)                                                                   \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::fprintf(stderr, "%s:%d: CHECK failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

// Hands out the coded bytes at most chunk bytes per Read, so the decoder
// meets short reads, and fails with EReadError "source gone" once fail_after
// bytes have been delivered (never when fail_after is negative).
class ChunkedSource : public Stream {
 public:
  ChunkedSource(const uint8_t* data, size_t size, int32_t chunk, long fail_after, int* reads)
      : data_(data), size_(size), chunk_(chunk), fail_after_(fail_after), reads_(reads) {}

  int32_t Read(void* buffer, int32_t count) override {
    ++*reads_;
    if (fail_after_ >= 0 && pos_ >= static_cast<size_t>(fail_after_)) throw EReadError("source gone");
    if (count <= 0) return 0;
    size_t n = std::min({static_cast<size_t>(count), static_cast<size_t>(chunk_), size_ - pos_});
    std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  int32_t chunk_;
  long fail_after_;
  int* reads_;
  size_t pos_ = 0;
};

// Collects what is written to it.
class StringSink : public Stream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override {
    if (count <= 0) return 0;
    bytes.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    return count;
  }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

  std::string bytes;
};

// A whole file in memory that reads and seeks like a file stream.
class MemoryFile : public Stream {
 public:
  MemoryFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  int32_t Read(void* buffer, int32_t count) override {
    if (count <= 0 || pos_ >= size_) return 0;
    size_t n = std::min(static_cast<size_t>(count), size_ - pos_);
    std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    const int64_t base = origin == SeekOrigin::kBeginning ? 0
                         : origin == SeekOrigin::kCurrent ? static_cast<int64_t>(pos_)
                                                          : static_cast<int64_t>(size_);
    pos_ = static_cast<size_t>(std::max<int64_t>(0, base + offset));
    return static_cast<int64_t>(pos_);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Reads stream to its end in reads of read_size bytes, appending to *bytes;
// false as soon as more than max bytes came (the rest is left unread).
// Each read must return between 0 and read_size bytes.
inline bool ReadToTheEnd(Stream& stream, int32_t read_size, size_t max, std::string* bytes) {
  std::vector<char> buffer(static_cast<size_t>(read_size));
  for (;;) {
    int32_t n = stream.Read(buffer.data(), read_size);
    CHECK(n >= 0 && n <= read_size);
    if (n == 0) return true;
    bytes->append(buffer.data(), static_cast<size_t>(n));
    if (bytes->size() > max) return false;
  }
}
