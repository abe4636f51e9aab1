// RleEncodeStream: the writing side of the run-length coding that
// RLEdecodeFilter reads. Bytes written to it come out of `out` coded as
// the shortest packet sequence the format allows, with no packet of count 0.
//
// How it finds the shortest coding while streaming: g(i), the least coded
// size of the first i bytes when a packet ends at i, obeys
//   g(i) = min( g(j) + 1 + (i - j)   for a literal packet j..i, i-j <= 127,
//               g(j) + 2             for a repeat packet j..i, i-j <= 127,
//                                    when bytes j..i-1 are all equal ).
// Each i remembers the j it came from. Whatever follows, the next packet
// boundaries come back to one of the last 128 positions (the frontier); once
// the back-links of every frontier position meet in one position, the path
// up to there belongs to the final optimum and is written out, and the
// window forgets it. Among equal choices the latest j wins, which makes the
// paths meet within a few packets in practice.
//
// Memory is bounded by window_limit positions (about 10 bytes each). Should
// the paths still not have met when the window is full, the encoder writes
// out the older half of the current best path (counted in forced_cuts());
// only then could the result be longer than the optimum.
//
// Finish() writes the rest; call it once at the end, then close `out`.
// Read is not supported (returns 0) and Seek returns 0.
#pragma once

#include <cstdint>
#include <cstddef>
#include <deque>
#include <vector>

#include "platform/stream.h"

class RleEncodeStream : public Stream {
 public:
  static constexpr size_t kDefaultWindow = 1 << 18;

  explicit RleEncodeStream(Stream& out, size_t window_limit = kDefaultWindow);

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  void Finish();

  int64_t forced_cuts() const { return forced_cuts_; }
  // Coded bytes written to out so far.
  int64_t coded_size() const { return coded_size_; }

 private:
  struct Node {
    int64_t cost;     // g at this position
    uint8_t back;     // length of the packet ending here (0 at the base)
    bool repeat;      // kind of that packet
  };

  void Add(uint8_t byte);
  void TryCommit();
  // Writes the packets from the base up to window position `upto` (a node
  // on the path of every survivor) and drops them from the window.
  void CommitUpTo(size_t upto);
  // Commits up to `upto` although the survivors have not met there, then
  // recomputes the rest of the window from that base.
  void ForceCut(size_t upto);
  void EmitPacket(size_t from, size_t to, bool repeat);
  void FlushPending();

  Stream& out_;
  size_t window_limit_;
  // Window: bytes_[k] is the byte after position k; nodes_[k] is position k
  // (nodes_[0] is the committed base).
  std::vector<uint8_t> bytes_;
  std::vector<Node> nodes_;
  // Sliding minima over the last 127 positions (window indices), latest
  // index winning ties: of g(j) - j for literals, of g(j) within the
  // current run for repeats.
  std::deque<size_t> literal_min_;
  std::deque<size_t> repeat_min_;
  size_t run_start_ = 0;  // window index where the current run of equal bytes starts
  size_t since_check_ = 0;
  std::vector<uint8_t> pending_;  // coded bytes not yet handed to out_
  std::vector<uint8_t> marks_;    // scratch of TryCommit
  int64_t forced_cuts_ = 0;
  int64_t coded_size_ = 0;
  bool finished_ = false;
};
