#include "platform/thread.h"

void Thread::Start() {
  WaitFor();
  finished_ = false;
  worker_ = std::thread([this] { Run(); });
}

void Thread::WaitFor() {
  if (worker_.joinable()) worker_.join();
}
