// A worker thread object: subclasses implement Execute, which runs once on a
// thread of its own after Start. Terminate only raises the stop flag; the
// work reads it through Terminated at the places where it can stop.
//
// A subclass whose Execute touches its own members calls WaitFor() in its
// own destructor: by the time the base destructor runs, those members are
// gone.
//
// On Windows the thread is the system's own (platform/win32/thread_win32.cc):
// std::thread would bring the POSIX thread emulation of the compiler's
// runtime into the program. An exception that leaves Execute ends the
// process, as it would with std::thread.
#pragma once

#include <atomic>
#ifndef _WIN32
#include <thread>
#endif

class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  // Waits for Execute to end, so no work outlives the object.
  virtual ~Thread() { WaitFor(); }

  // Starts Execute on a new thread; a thread started before is waited for
  // first. Raises Exception when the system cannot start a thread.
  void Start();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  bool Finished() const { return finished_; }
  // Returns once Execute has ended; at once when no thread was started.
  void WaitFor();

 protected:
  virtual void Execute() = 0;

 private:
  void Run() noexcept {
    Execute();
    finished_ = true;
  }

  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
#ifdef _WIN32
  static unsigned __stdcall RunThread(void* self);
  void* handle_ = nullptr;
#else
  std::thread worker_;
#endif
};
