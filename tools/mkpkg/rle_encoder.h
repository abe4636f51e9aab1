// RleEncodeStream: the writing side of the run-length coding that
// RLEdecodeFilter reads. Bytes written to it come out of `out` coded as
// the shortest packet sequence the format allows, with no packet of count 0.
//
// How it finds the shortest coding while streaming: g(i), the least coded
// size of the first i bytes when a packet ends at i, obeys
//   g(i) = min( g(j) + 1 + (i - j)   for a literal packet j..i, i-j <= 127,
//               g(j) + 2             for a repeat packet j..i, i-j <= 127,
//                                    when bytes j..i-1 are all equal ).
// Both minima run over a window of at most 127 positions that slides by one
// per byte, so each is kept in a monotonic queue (of g(j) - j for literals,
// of g(j) within the current run for repeats): constant work per byte.
// Each i remembers the packet it came from. Whatever follows, the next
// packet boundaries come back to one of the last 128 positions (the
// frontier); once the back-links of every frontier position meet in one
// position, the path up to there belongs to the final optimum and is
// written out, and the window forgets it. Among equal choices the latest j
// wins, which makes the paths meet within a few packets in practice.
//
// Memory is fixed when the encoder is made: rings of window_limit positions
// (rounded up to a power of two, about 11 bytes each), whatever the input's
// length. Should the paths still not have met when the window is full, the
// encoder writes out the older half of the current best path (counted in
// forced_cuts()); only then could the result be longer than the optimum.
//
// Finish() writes the rest; call it once at the end, then close `out`.
// Read is not supported (returns 0) and Seek returns 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/stream.h"

class RleEncodeStream : public Stream {
 public:
  static constexpr size_t kDefaultWindow = 1 << 16;

  explicit RleEncodeStream(Stream& out, size_t window_limit = kDefaultWindow);

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  void Finish();

  int64_t forced_cuts() const { return forced_cuts_; }
  // Coded bytes written to out so far.
  int64_t coded_size() const { return coded_size_; }

 private:
  // A queue of positions whose values increase from front to back, the
  // latest position winning ties; at most 256 entries (the window holds 128).
  // Each entry keeps its value beside its position.
  struct MinQueue {
    int64_t at[256];
    int64_t value[256];
    uint32_t head = 0, tail = 0;
    bool empty() const { return head == tail; }
    int64_t front() const { return at[head & 255]; }
    void clear() { head = tail; }
  };

  // Takes in n bytes: the dynamic programme's step for each.
  void AddBytes(const uint8_t* in, size_t n);
  void TryCommit();
  // Writes the packets from the base up to position `upto` (a node on the
  // path of every survivor) and makes it the new base.
  void CommitUpTo(int64_t upto);
  // Commits up to `upto` although the survivors have not met there, then
  // works the positions after it out again from the new base.
  void ForceCut(int64_t upto);
  void EmitPacket(int64_t from, int64_t to, bool repeat);
  void FlushPending();

  int64_t& Cost(int64_t pos) { return cost_[static_cast<size_t>(pos) & mask_]; }
  uint8_t& Link(int64_t pos) { return link_[static_cast<size_t>(pos) & mask_]; }
  uint8_t& Byte(int64_t pos) { return bytes_[static_cast<size_t>(pos) & mask_]; }
  uint8_t& Mark(int64_t pos) { return marks_[static_cast<size_t>(pos) & mask_]; }

  Stream& out_;
  size_t window_limit_;
  size_t mask_;  // ring size - 1
  size_t check_every_;
  // Rings indexed by absolute position: g at each position, the packet
  // ending there (length, 0x80 for a repeat), the byte after it, and the
  // scratch marks of TryCommit (all zero between calls).
  std::unique_ptr<int64_t[]> cost_;
  std::unique_ptr<uint8_t[]> link_;
  std::unique_ptr<uint8_t[]> bytes_;
  std::unique_ptr<uint8_t[]> marks_;
  std::vector<uint32_t> path_;  // scratch of CommitUpTo
  int64_t base_ = 0;            // the committed position
  int64_t end_ = 0;             // bytes taken in
  uint8_t last_byte_ = 0;       // the byte before end_, when end_ > base_
  MinQueue literal_min_;        // of g(j) - j over the last 127 positions
  MinQueue repeat_min_;         // of g(j) within the current run
  size_t since_check_ = 0;
  std::vector<uint8_t> pending_;  // coded bytes not yet handed to out_
  int64_t forced_cuts_ = 0;
  int64_t coded_size_ = 0;
  bool finished_ = false;
};
