// A stream that reads some bytes already taken from another stream, then
// the rest of that stream: how the coding of an archive is told from its
// first bytes without seeking back.
#pragma once

#include <memory>
#include <string>

#include "platform/stream.h"

class PrefixedStream : public Stream {
 public:
  // Reads prefix first, then rest, which it owns.
  PrefixedStream(std::string prefix, std::unique_ptr<Stream> rest)
      : prefix_(std::move(prefix)), rest_(std::move(rest)) {}

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

 private:
  std::string prefix_;
  size_t at_ = 0;
  std::unique_ptr<Stream> rest_;
};
