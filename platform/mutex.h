// A lock for data that several threads share, used through std::lock_guard.
// Not recursive: the thread that holds it must not take it again.
//
// On Windows it is a slim reader/writer lock of the system
// (platform/win32/mutex_win32.cc): std::mutex would bring the POSIX thread
// emulation of the compiler's runtime into the program.
#pragma once

#ifdef _WIN32

class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock();
  void unlock();

 private:
  void* srw_ = nullptr;  // an SRWLOCK: one pointer, zero when free
};

#else

#include <mutex>

using Mutex = std::mutex;

#endif
