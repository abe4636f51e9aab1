// FileWriters: writes whole new files on threads of their own while the
// installer decodes the next ones. A new file costs the system several calls
// of its own (the create, the close and, under Wine, a search of the folder
// for the name in another letter case) that wait on no disk; two threads
// make them side by side, and the decoder runs meanwhile.
//
// Contract:
//  - Reserve(size), for a size of at most kMaxFileSize, gives room for one
//    file's body in the writers' arena of kArenaBytes (install/body_arena.h),
//    waiting while kMaxFiles files are queued or being written or the arena
//    has no room, so memory stays bounded by the arena whatever the files.
//    The caller fills the body and passes it to Write(path, body), which
//    queues the file; a body dropped unqueued is given back. Files larger
//    than kMaxFileSize are not for the queue: the caller writes them itself,
//    after Finish. A caller holds one Body at a time (a second one could
//    wait for room the first holds), and no Body outlives its writers.
//  - A path goes to the thread its PathKey picks, so two spellings of one
//    file are written in the order they were queued.
//  - created(path) is called on the writing thread as soon as the file
//    exists, complete or not, so that an undo finds it; it must be safe to
//    call from any thread.
//  - A failure (EFCreateError; EWriteError naming the file and the space
//    left on its disk) ends all writing: what is still queued is dropped, and
//    every Reserve, Write or Finish from then on raises it on the caller's
//    thread (a Body reserved before it is given back when dropped).
//  - Finish() returns once everything queued is written, or raises the
//    failure.
//  - The destructor drops what is queued, waits for the files being written
//    and raises nothing: after it, no thread of it touches a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "install/body_arena.h"
#include "platform/errors.h"
#include "platform/mutex.h"

class FileWriters {
 public:
  using Created = std::function<void(const std::string&)>;

  static constexpr size_t kThreads = 2;
  static constexpr size_t kMaxFiles = 64;
  static constexpr size_t kArenaBytes = 4u << 20;
  static constexpr size_t kMaxFileSize = 1u << 20;
  static_assert(kMaxFileSize <= kArenaBytes, "a body always fits an empty arena");

  // Room for one body, from Reserve; given back unless it goes to Write.
  class Body {
   public:
    Body() = default;
    Body(Body&& other) noexcept { *this = std::move(other); }
    Body& operator=(Body&& other) noexcept;
    ~Body() { Drop(); }

    char* data() const { return data_; }
    size_t size() const { return size_; }

   private:
    friend class FileWriters;
    Body(FileWriters* owner, char* data, size_t size) : owner_(owner), data_(data), size_(size) {}
    void Drop();

    FileWriters* owner_ = nullptr;
    char* data_ = nullptr;
    size_t size_ = 0;
  };

  // Starts the threads (Exception "Cannot start a thread" when the system
  // cannot).
  explicit FileWriters(Created created);
  ~FileWriters();
  FileWriters(const FileWriters&) = delete;
  FileWriters& operator=(const FileWriters&) = delete;

  Body Reserve(size_t size);
  void Write(const std::string& path, Body&& body);
  // Reserve, a copy of bytes and Write.
  void Write(const std::string& path, std::string_view bytes);
  void Finish();

 private:
  struct Job {
    std::string path;
    const char* body;
    size_t size;
  };
  class Worker;

  void Work(size_t lane);
  // With lock_ held: waits until the lane has a job or the writers close.
  bool TakeJob(size_t lane, Job* job);
  // With lock_ held: raises the failure, if any, once no file is being
  // written.
  void RaiseFailure();
  void DropQueued();
  // Gives a body's room back to the arena and wakes whoever waits for it.
  void GiveBack(const char* body);

  Created created_;
  Mutex lock_;
  ConditionVariable changed_;
  std::array<std::deque<Job>, kThreads> lanes_;
  BodyArena arena_{kArenaBytes};
  size_t files_ = 0;  // queued or being written
  bool closing_ = false;
  std::exception_ptr failure_;
  std::array<std::unique_ptr<Worker>, kThreads> workers_;
};

// The error a failed write of path raises: e's text, the file, and the
// space left on its disk where it is known (most often the disk is full).
EWriteError WriteErrorOf(const EWriteError& e, const std::string& path);
