// BodyArena: one fixed block of memory that holds the bodies queued for the
// writing threads (install/file_writers.h), used as a ring. Bodies are taken
// in order and given back in any order; the space of one given back is used
// again once every body taken before it is given back as well.
//
// Why one block: bodies of every size up to a mebibyte, made on the
// installer's thread and freed on a writing thread, left the heap holding
// two to three times what was queued (a large medium peaked 15 to 26 MiB
// above the same installation without the queue). A block taken once and
// never given to the heap bounds the queue's memory by its capacity.
//
// Contract:
//  - Take(size) returns room for size bytes, or nullptr while the block has
//    no contiguous room for them. With nothing taken, any size up to the
//    capacity fits. The block is allocated by the first Take, so an arena
//    that is never used costs nothing.
//  - GiveBack takes a pointer Take returned and not yet given back.
//  - Not safe for several threads: its owner locks.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class BodyArena {
 public:
  explicit BodyArena(size_t capacity) : capacity_(capacity) {}
  BodyArena(const BodyArena&) = delete;
  BodyArena& operator=(const BodyArena&) = delete;

  char* Take(size_t size);
  void GiveBack(const char* body);
  bool empty() const { return spans_.empty(); }

 private:
  struct Span {
    size_t offset;
    size_t size;
    bool given_back;
  };
  // Where size bytes can go, or capacity_ when nowhere yet.
  size_t PlaceFor(size_t size) const;

  size_t capacity_;
  std::unique_ptr<char[]> block_;
  size_t head_ = 0;          // where the next body goes when it fits there
  std::vector<Span> spans_;  // in the order taken; the first is the ring's tail
};
