// The stream base of the class-library layer.
//
// Subclasses provide Read, Write and Seek; everything else is built on them
// and has fixed semantics that callers rely on:
//  - ReadBuffer(n) calls Read once and raises EReadError ("Stream read error")
//    when fewer than n bytes arrive; WriteBuffer(n) likewise with EWriteError.
//  - CopyFrom(source, n) with n > 0 moves exactly n bytes through ReadBuffer
//    and WriteBuffer (in chunks) and returns n. With n == 0 it first sets the
//    source's Position to 0 and copies the source's Size bytes.
//  - Position and Size are derived from Seek, so a stream whose Seek always
//    returns 0 reads as Position 0, Size 0.
#pragma once

#include <cstdint>

enum class SeekOrigin { kBeginning, kCurrent, kEnd };

class Stream {
 public:
  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream() = default;

  // Copies up to count bytes into buffer; returns how many were copied.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // Takes up to count bytes from buffer; returns how many were taken.
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  // Moves the position; returns the new position from the beginning.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;

  void ReadBuffer(void* buffer, int32_t count);
  void WriteBuffer(const void* buffer, int32_t count);
  int64_t CopyFrom(Stream& source, int64_t count);

  int64_t Position();
  void SetPosition(int64_t position);
  int64_t Size();
};
