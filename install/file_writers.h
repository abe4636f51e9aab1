// FileWriters: writes whole new files on threads of their own while the
// installer decodes the next ones. A new file costs the system several calls
// of its own (the create, the close and, under Wine, a search of the folder
// for the name in another letter case) that wait on no disk; two threads
// make them side by side, and the decoder runs meanwhile.
//
// Contract:
//  - Write(path, body) queues a file. It waits while kMaxFiles files or
//    kMaxBytes bytes are queued or being written, so memory stays bounded.
//    Files larger than kMaxFileSize are not for the queue: the caller writes
//    them itself, after Finish.
//  - A path goes to the thread its PathKey picks, so two spellings of one
//    file are written in the order they were queued.
//  - created(path) is called on the writing thread as soon as the file
//    exists, complete or not, so that an undo finds it; it must be safe to
//    call from any thread.
//  - A failure (EFCreateError; EWriteError naming the file and the space
//    left on its disk) ends all writing: what is still queued is dropped, and
//    the next Write or Finish raises it on the caller's thread, once.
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

#include "platform/errors.h"
#include "platform/mutex.h"

class FileWriters {
 public:
  using Created = std::function<void(const std::string&)>;

  static constexpr size_t kThreads = 2;
  static constexpr size_t kMaxFiles = 64;
  static constexpr size_t kMaxBytes = 8u << 20;
  static constexpr size_t kMaxFileSize = 1u << 20;

  // Starts the threads (Exception "Cannot start a thread" when the system
  // cannot).
  explicit FileWriters(Created created);
  ~FileWriters();
  FileWriters(const FileWriters&) = delete;
  FileWriters& operator=(const FileWriters&) = delete;

  void Write(const std::string& path, std::string body);
  void Finish();

 private:
  struct Job {
    std::string path;
    std::string body;
  };
  class Worker;

  void Work(size_t lane);
  // With lock_ held: waits until the lane has a job or the writers close.
  bool TakeJob(size_t lane, Job* job);
  // With lock_ held: raises the failure, if any, once no file is being
  // written.
  void RaiseFailure();
  void DropQueued();

  Created created_;
  Mutex lock_;
  ConditionVariable changed_;
  std::array<std::deque<Job>, kThreads> lanes_;
  size_t files_ = 0;  // queued or being written
  size_t bytes_ = 0;
  bool closing_ = false;
  std::exception_ptr failure_;
  std::array<std::unique_ptr<Worker>, kThreads> workers_;
};

// The error a failed write of path raises: e's text, the file, and the
// space left on its disk where it is known (most often the disk is full).
EWriteError WriteErrorOf(const EWriteError& e, const std::string& path);
