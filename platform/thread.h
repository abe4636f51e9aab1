// A worker thread object: subclasses implement Execute, which runs once on a
// thread of its own after Start. Terminate only raises the stop flag; the
// work reads it through Terminated at the places where it can stop.
//
// A subclass whose Execute touches its own members calls WaitFor() in its
// own destructor: by the time the base destructor runs, those members are
// gone.
#pragma once

#include <atomic>
#include <thread>

class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  // Waits for Execute to end, so no work outlives the object.
  virtual ~Thread() { WaitFor(); }

  void Start() {
    finished_ = false;
    worker_ = std::thread([this] {
      Execute();
      finished_ = true;
    });
  }
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  bool Finished() const { return finished_; }
  void WaitFor() {
    if (worker_.joinable()) worker_.join();
  }

 protected:
  virtual void Execute() = 0;

 private:
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread worker_;
};
