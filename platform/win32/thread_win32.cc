#include <windows.h>
#include <process.h>

#include "platform/errors.h"
#include "platform/thread.h"

// The C runtime's own start (not CreateThread), so that the runtime's
// per-thread data is set up for the new thread and freed when it ends.
void Thread::Start() {
  WaitFor();
  finished_ = false;
  uintptr_t handle = _beginthreadex(nullptr, 0, &Thread::RunThread, this, 0, nullptr);
  if (handle == 0) Throw<Exception>("Cannot start a thread");
  handle_ = reinterpret_cast<void*>(handle);
}

void Thread::WaitFor() {
  if (handle_ == nullptr) return;
  WaitForSingleObject(handle_, INFINITE);
  CloseHandle(handle_);
  handle_ = nullptr;
}

unsigned __stdcall Thread::RunThread(void* self) {
  static_cast<Thread*>(self)->Run();
  return 0;
}
