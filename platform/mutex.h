// A lock for data that several threads share, used through std::lock_guard.
// Not recursive: the thread that holds it must not take it again.
// ConditionVariable lets a thread that holds the lock wait for a change that
// another thread makes under the same lock.
//
// On Windows both are the system's (a slim reader/writer lock and a
// condition variable, platform/win32/mutex_win32.cc): std::mutex would bring
// the POSIX thread emulation of the compiler's runtime into the program.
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
  friend class ConditionVariable;
  void* srw_ = nullptr;  // an SRWLOCK: one pointer, zero when free
};

class ConditionVariable {
 public:
  ConditionVariable() = default;
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  // The caller holds mutex. Releases it while waiting and holds it again on
  // return; may return without a wake, so the caller tests its condition.
  void Wait(Mutex& mutex);
  void WakeAll();

 private:
  void* cv_ = nullptr;  // a CONDITION_VARIABLE: one pointer, zero when new
};

#else

#include <condition_variable>
#include <mutex>

using Mutex = std::mutex;

class ConditionVariable {
 public:
  void Wait(Mutex& mutex) { cv_.wait(mutex); }
  void WakeAll() { cv_.notify_all(); }

 private:
  std::condition_variable_any cv_;
};

#endif
