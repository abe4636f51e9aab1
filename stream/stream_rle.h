// Run-length decoding as a stream.
//
// Coded format: a plain sequence of packets, no header and no end marker.
// Each packet starts with a control byte; its low 7 bits are a count n.
//   bit 7 clear (literal): the n bytes that follow are output unchanged.
//   bit 7 set   (repeat):  the one value byte that follows is output n times.
// Packets of count 0 decode to nothing (a repeat one still has its value
// byte). The bytes of an incomplete last packet are dropped without an error;
// a caller that needs an exact count (ReadBuffer, CopyFrom) then fails with
// "Stream read error".
//
// Memory is fixed whatever the size of the coded data: two 4096-byte rings
// inside the filter, and no allocation per packet.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>

#include "platform/stream.h"
#include "platform/thread.h"
#include "stream/ring_buffer.h"

// A stream that transforms bytes on their way through and cannot seek:
// Seek returns 0, so Position and Size read 0 and setting Position does
// nothing. Flush moves whatever can move; FlushAsync does so on a thread of
// its own, and IsDone tells when that has finished.
class MyStreamFilter : public Stream {
 public:
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  virtual void Flush() = 0;
  virtual void FlushAsync() = 0;
  virtual bool IsDone() = 0;
  virtual void SetDone() = 0;
};

// Runs Flush and then SetDone of one filter. Whoever starts it owns it (the
// RLEdecodeFilter keeps the thread it starts and joins it before starting
// another or before it is destroyed). An exception out of Flush is kept, not
// lost: SetDone is still called, and Error() returns it afterwards.
class FilterThread : public Thread {
 public:
  explicit FilterThread(MyStreamFilter* filter) : Filter(filter) {}
  ~FilterThread() override { WaitFor(); }

  std::exception_ptr Error() const { return error_; }

 protected:
  void Execute() override;

 private:
  MyStreamFilter* Filter;  // not owned
  std::exception_ptr error_;
};

class RLEdecodeFilter : public MyStreamFilter {
 public:
  enum ModeFlag : uint8_t { NoWrite = 1, NoRead = 2 };

  // The reading direction: Read delivers the decoded bytes of source. Takes
  // ownership of source and frees (closes) it when destroyed. Write raises
  // EWriteError "This filter does not support writing.".
  explicit RLEdecodeFilter(std::unique_ptr<Stream> source);

  // The writing direction: coded bytes handed to Write are decoded into
  // sink, which the filter owns. Call Flush at the end so that the last
  // packets reach the sink; Read raises EReadError "This filter does not
  // support reading".
  static std::unique_ptr<RLEdecodeFilter> ForWriting(std::unique_ptr<Stream> sink);

  // Waits for a background flush, flushes (in the reading direction this
  // only reads ahead and throws the bytes away), then frees the rings, the
  // sink and the source. Never throws: a failure while flushing here is
  // dropped, since the decoded bytes have no reader any more. Writers that
  // need to know call Flush themselves first.
  ~RLEdecodeFilter() override;

  // Up to count decoded bytes; fewer only at the end of the decoded stream
  // (0 once nothing is left). A count of 0 or less returns 0 and reads
  // nothing. The end is reported only when the source is exhausted and
  // holds no further complete packet, however many packets of count 0 come
  // first. Errors of the source pass through unchanged.
  int32_t Read(void* buffer, int32_t count) override;
  // Takes coded bytes (writing direction); returns how many were taken.
  int32_t Write(const void* buffer, int32_t count) override;

  // Moves bytes (source -> coded ring -> decoded ring -> sink) until
  // nothing more moves.
  void Flush() override;
  // Starts Flush on a FilterThread and returns at once. Until IsDone is
  // true no other thread may use the filter.
  void FlushAsync() override;
  // True once the background flush has finished. If it failed, the error
  // is raised here, once.
  bool IsDone() override;
  void SetDone() override;

 private:
  RLEdecodeFilter(std::unique_ptr<Stream> source, std::unique_ptr<Stream> sink, uint8_t mode);

  // Source into InRing, as much as fits; true when some bytes came.
  bool FillInput();
  // One whole packet from InRing into OutRing when its output fits with a
  // byte to spare; true when one was decoded.
  bool DecodePacket();
  // OutRing into Sink; true when some bytes were passed on.
  bool DrainOutput();
  // Whole packets from InRing straight into out, as long as their output
  // fits into room; returns the number of bytes produced.
  int32_t DecodeInto(uint8_t* out, int32_t room);
  // True when InRing begins with a complete packet.
  bool HasWholePacket() const;

  std::unique_ptr<Stream> Source;
  std::unique_ptr<Stream> Sink;
  uint8_t Mode;
  std::atomic<bool> Done{false};
  RingBuffer OutRing;
  RingBuffer InRing;
  std::unique_ptr<FilterThread> flusher_;
};
