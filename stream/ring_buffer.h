// RingBuffer: a first-in, first-out queue of at most 4096 bytes that is also
// a Stream, so blocks move in and out with Read and Write.
//
// The storage lives inside the object, so a ring costs one allocation (its
// owner's) and nothing per byte. Head is the index of the oldest byte, Tail
// the index where the next byte goes, Held the number of bytes held; Tail ==
// (Head + Held) mod 4096 always, and only Held tells an empty ring from a
// full one, so all 4096 bytes are usable.
//
// Nothing here raises:
//  - Write takes min(count, free room) bytes (0 when full); a Write of any
//    count up to the free room is always taken whole.
//  - Read gives min(count, Held) bytes, oldest first.
//  - A count of 0 or less moves nothing and returns 0.
//  - PushByte on a full ring drops the byte; PopByte and PeekByte on an
//    empty ring return the byte under Head and change nothing. Callers test
//    HasData / IsFull / GetCount first.
//  - Seek returns 0, so Position and Size read 0.
//
// Besides the byte and block operations the ring lends out its contiguous
// runs (ReadSpan/Consume, WriteSpan/Commit) so that a decoder can fill and
// parse it in place without a scratch copy.
//
// Not thread-safe: one thread at a time.
#pragma once

#include <cstdint>

#include "platform/stream.h"

class RingBuffer : public Stream {
 public:
  static constexpr int32_t RingSize = 4096;

  RingBuffer();
  ~RingBuffer() override = default;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  bool HasData() const { return Held != 0; }
  bool IsFull() const { return Held == RingSize; }
  int32_t GetCount() const { return Held; }

  uint8_t PeekByte() const { return Data[Head]; }
  uint8_t PopByte() {
    uint8_t b = Data[Head];
    if (Held != 0) {
      Head = Wrap(Head + 1);
      --Held;
    }
    return b;
  }
  void PushByte(uint8_t b) {
    if (Held == RingSize) return;
    Data[Tail] = b;
    Tail = Wrap(Tail + 1);
    ++Held;
  }

  // The byte offset places after the oldest one; offset < GetCount().
  uint8_t PeekAt(int32_t offset) const { return Data[Wrap(Head + offset)]; }

  // The contiguous run of held bytes starting at the oldest; its length is
  // stored in *length (0 when empty). Consume(n) then drops the n oldest
  // bytes, n <= GetCount().
  const uint8_t* ReadSpan(int32_t* length) const {
    *length = Held == 0 ? 0 : (Head < Tail ? Tail - Head : RingSize - Head);
    return Data + Head;
  }
  void Consume(int32_t n) {
    Head = Wrap(Head + n);
    Held -= n;
  }

  // The contiguous free run starting at Tail; its length is stored in
  // *length (0 when full). Commit(n) then adds the n bytes written there,
  // n <= that length.
  uint8_t* WriteSpan(int32_t* length) {
    *length = Held == RingSize ? 0 : (Tail < Head ? Head - Tail : RingSize - Tail);
    return Data + Tail;
  }
  void Commit(int32_t n) {
    Tail = Wrap(Tail + n);
    Held += n;
  }

  // For tests of the index arithmetic.
  int32_t head() const { return Head; }
  int32_t tail() const { return Tail; }

 private:
  static int32_t Wrap(int32_t index) { return index & (RingSize - 1); }

  uint8_t Data[RingSize];
  int32_t Head = 0;
  int32_t Tail = 0;
  int32_t Held = 0;
};
