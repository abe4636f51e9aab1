/*
 * Runs a queue between the thread that makes file bodies and the threads that write them. Reserve
 * takes room in the arena, Write puts a job in the lane of its path, and that lane's Worker loops
 * in Work: it takes a job, writes it with the lock let go and gives the room back. lock_ guards
 * the lanes, the arena, files_, closing_ and failure_. The one condition changed_ serves different
 * waits, so a wake-up goes to all waiters and each checks its own condition again.
 */
#include "install/file_writers.h"

#include <cstring>
#include <mutex>
#include <utility>

#include "platform/env.h"
#include "platform/names.h"
#include "platform/thread.h"
#include "sys/path_utils.h"
#include "sys/string_utils.h"

class FileWriters::Worker : public Thread {
 public:
  Worker(FileWriters* owner, size_t lane) : owner_(owner), lane_(lane) {}
  // Waits here and not in a base destructor, because the thread may still be inside Execute, which
  // uses this class's members.
  ~Worker() override { WaitFor(); }

 protected:
  void Execute() override { owner_->Work(lane_); }

 private:
  FileWriters* owner_;
  size_t lane_;
};

namespace {

size_t LaneOf(const std::string& path) {
  return std::hash<std::string>()(PathKey(path)) % FileWriters::kThreads;
}

void WriteWholeFile(const std::string& path, const char* body, size_t body_size,
                    const FileWriters::Created& created) {
  std::unique_ptr<RawFile> file = Env::Default().OpenFile(path, FileMode::kCreate);
  if (!file) Throw<EFCreateError>(path);
  created(path);
  try {
    const auto size = static_cast<int64_t>(body_size);
    // An empty file is made by the create alone. A failed close counts as a failed write.
    if (size > 0 && file->Write(body, size) != size) throw EWriteError();
    if (!file->Close()) throw EWriteError();
  } catch (const EWriteError& e) {
    throw WriteErrorOf(e, path);
  }
}

}  // namespace

EWriteError WriteErrorOf(const EWriteError& e, const std::string& path) {
  const int64_t free = Env::Default().FreeSpace(ExtractFilePath(path));
  return EWriteError(std::string(e.what()) + " writing " + path +
                     (free < 0 ? "" : " (" + DescribeBytes(free) + " free on its disk)"));
}

FileWriters::FileWriters(Created created) : created_(std::move(created)) {
  try {
    for (size_t lane = 0; lane < kThreads; ++lane) {
      workers_[lane] = std::make_unique<Worker>(this, lane);
      workers_[lane]->Start();
    }
  } catch (...) {
    {
      // A constructor that throws gets no destructor call, so the threads already started are told
      // to close and waited for here.
      std::lock_guard<Mutex> hold(lock_);
      closing_ = true;
      changed_.WakeAll();
    }
    for (auto& worker : workers_) worker.reset();
    throw;
  }
}

FileWriters::~FileWriters() {
  {
    std::lock_guard<Mutex> hold(lock_);
    // Without this a closing worker would still write the rest of its lane, as TakeJob returns
    // false only on an empty queue.
    DropQueued();
    closing_ = true;
    changed_.WakeAll();
  }
  for (auto& worker : workers_) worker.reset();
}

FileWriters::Body& FileWriters::Body::operator=(Body&& other) noexcept {
  if (this != &other) {
    // The room held so far goes back first; overwriting the pointer would leave it taken in the
    // arena.
    Drop();
    owner_ = std::exchange(other.owner_, nullptr);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void FileWriters::Body::Drop() {
  if (!owner_) return;
  std::lock_guard<Mutex> hold(owner_->lock_);
  owner_->GiveBack(data_);
  owner_ = nullptr;
}

FileWriters::Body FileWriters::Reserve(size_t size) {
  std::lock_guard<Mutex> hold(lock_);
  for (;;) {
    RaiseFailure();
    if (files_ < kMaxFiles) {
      if (char* room = arena_.Take(size)) return Body(this, room, size);
    }
    changed_.Wait(lock_);
  }
}

void FileWriters::Write(const std::string& path, Body&& body) {
  std::lock_guard<Mutex> hold(lock_);
  // A failure while the body was filled: the caller's Body gives its room
  // back once this lock is let go.
  RaiseFailure();
  // The body owns its room until the push has succeeded, so if the push throws, the caller's Body
  // still gives it back.
  lanes_[LaneOf(path)].push_back({path, body.data_, body.size_});
  body.owner_ = nullptr;  // the queue gives it back now
  ++files_;
  changed_.WakeAll();
}

void FileWriters::Write(const std::string& path, std::string_view bytes) {
  Body body = Reserve(bytes.size());
  if (!bytes.empty()) std::memcpy(body.data(), bytes.data(), bytes.size());
  Write(path, std::move(body));
}

void FileWriters::Finish() {
  std::lock_guard<Mutex> hold(lock_);
  while (files_ > 0 && !failure_) changed_.Wait(lock_);
  RaiseFailure();
}

void FileWriters::RaiseFailure() {
  if (!failure_) return;
  // The files being written end first: whoever catches the failure undoes
  // what was written, which must then stay still.
  while (files_ > 0) changed_.Wait(lock_);
  std::rethrow_exception(failure_);
}

void FileWriters::Work(size_t lane) {
  for (;;) {
    Job job;
    {
      std::lock_guard<Mutex> hold(lock_);
      if (!TakeJob(lane, &job)) return;
    }
    // Carried to the installer's thread: nothing may leave a thread.
    std::exception_ptr error;
    try {
      WriteWholeFile(job.path, job.body, job.size, created_);
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard<Mutex> hold(lock_);
    --files_;
    GiveBack(job.body);
    if (error && !failure_) {
      failure_ = error;
      // This job is already off the count, so files_ now covers only what other lanes are writing,
      // which is what RaiseFailure waits out.
      DropQueued();
    }
    changed_.WakeAll();
  }
}

bool FileWriters::TakeJob(size_t lane, Job* job) {
  std::deque<Job>& queue = lanes_[lane];
  while (queue.empty() && !closing_) changed_.Wait(lock_);
  if (queue.empty()) return false;
  *job = std::move(queue.front());
  queue.pop_front();
  return true;
}

void FileWriters::DropQueued() {
  for (std::deque<Job>& queue : lanes_) {
    for (const Job& job : queue) {
      // A job a worker has taken is no longer in its lane, so its count and room are left to Work.
      --files_;
      arena_.GiveBack(job.body);
    }
    queue.clear();
  }
}

void FileWriters::GiveBack(const char* body) {
  arena_.GiveBack(body);
  changed_.WakeAll();
}
