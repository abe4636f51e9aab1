#include "stream/ring_buffer.h"

#include <algorithm>
#include <cstring>

RingBuffer::RingBuffer() { std::memset(Data, 0, sizeof Data); }

int32_t RingBuffer::Read(void* buffer, int32_t count) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int32_t copied = 0;
  // At most two block moves: up to the end of the storage, then from 0.
  while (copied < count && Held != 0) {
    int32_t run;
    const uint8_t* from = ReadSpan(&run);
    run = std::min(run, count - copied);
    std::memcpy(out + copied, from, static_cast<size_t>(run));
    Consume(run);
    copied += run;
  }
  return copied;
}

int32_t RingBuffer::Write(const void* buffer, int32_t count) {
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  int32_t taken = 0;
  while (taken < count && Held != RingSize) {
    int32_t run;
    uint8_t* to = WriteSpan(&run);
    run = std::min(run, count - taken);
    std::memcpy(to, in + taken, static_cast<size_t>(run));
    Commit(run);
    taken += run;
  }
  return taken;
}

int64_t RingBuffer::Seek(int64_t, SeekOrigin) { return 0; }
