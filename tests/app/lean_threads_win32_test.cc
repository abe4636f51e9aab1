// The guards of local statics and the thread-local storage that setup.exe
// takes from app/lean_threads_win32.cc instead of the compiler's runtime.
// This program links that file, so GoogleTest's own statics and every
// exception thrown here go through it too.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <windows.h>
#include <gtest/gtest.h>

#include "platform/thread.h"

namespace {

class Worker : public Thread {
 public:
  explicit Worker(std::function<void()> work) : work_(std::move(work)) {}
  ~Worker() override { WaitFor(); }

 private:
  void Execute() override { work_(); }
  std::function<void()> work_;
};

// Runs work on count threads at once and waits for them all.
void OnThreads(int count, const std::function<void(int)>& work) {
  std::vector<std::unique_ptr<Worker>> workers;
  for (int i = 0; i < count; ++i)
    workers.push_back(std::make_unique<Worker>([&work, i] { work(i); }));
  for (auto& worker : workers) worker->Start();
  for (auto& worker : workers) worker->WaitFor();
}

std::atomic<int> slow_runs{0};

int SlowStatic() {
  static int value = [] {
    ++slow_runs;
    Sleep(100);  // long enough for every other thread to arrive and wait
    return 42;
  }();
  return value;
}

TEST(LeanThreadsTest, AStaticIsInitialisedOnceWhileOtherThreadsWait) {
  std::atomic<int> seen[8] = {};
  OnThreads(8, [&](int i) { seen[i] = SlowStatic(); });
  EXPECT_EQ(slow_runs, 1);
  for (auto& value : seen) EXPECT_EQ(value, 42);
}

std::atomic<int> failing_runs{0};

int StaticFailingOnce() {
  static int value = [] {
    if (failing_runs++ == 0) {
      Sleep(100);  // a second thread waits meanwhile and then takes over
      throw std::runtime_error("first initialisation fails");
    }
    return 7;
  }();
  return value;
}

TEST(LeanThreadsTest, AFailedInitialisationIsTriedAgainByTheNextCaller) {
  std::atomic<int> failures{0}, values{0};
  OnThreads(2, [&](int i) {
    if (i == 1) Sleep(20);
    try {
      values += StaticFailingOnce();
    } catch (const std::runtime_error&) {
      ++failures;
    }
  });
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(values, 7);
  EXPECT_EQ(StaticFailingOnce(), 7);
  EXPECT_EQ(failing_runs, 2);
}

volatile int five = 5;

int Inner() {
  static int value = five;  // read at run time: a guarded initialisation
  return value;
}

TEST(LeanThreadsTest, AnInitialiserMayInitialiseAnotherStatic) {
  static int outer = Inner() + 1;
  EXPECT_EQ(outer, 6);
}

thread_local int counter = 3;
struct alignas(64) Wide {
  char bytes[100];
};
thread_local Wide wide{{'w'}};
thread_local int zeroed;

TEST(LeanThreadsTest, EachThreadHasItsOwnInitialisedAndAlignedVariables) {
  std::atomic<int> wrong{0};
  OnThreads(6, [&](int i) {
    for (int round = 0; round < 100; ++round) {
      if (counter != 3 + round * i) ++wrong;
      counter += i;
      if (reinterpret_cast<uintptr_t>(&wide) % 64 != 0 || wide.bytes[0] != 'w') ++wrong;
      if (zeroed != round) ++wrong;
      ++zeroed;
      if (round == 50) Sleep(1);  // let the threads interleave
    }
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(counter, 3);  // this thread's own, untouched
}

// The runtime's exception state of one thread (what is caught, what is
// being thrown) is thread-local: threads throwing at once must not mix it.
TEST(LeanThreadsTest, ThreadsThrowingAtOnceKeepTheirOwnExceptions) {
  std::atomic<int> wrong{0};
  OnThreads(6, [&](int i) {
    for (int round = 0; round < 200; ++round) {
      try {
        try {
          throw i * 1000 + round;
        } catch (int inner) {
          if (inner != i * 1000 + round) ++wrong;
          throw;
        }
      } catch (int outer) {
        if (outer != i * 1000 + round || std::uncaught_exceptions() != 0) ++wrong;
      }
    }
  });
  EXPECT_EQ(wrong, 0);
}

}  // namespace
