/*
 * Puts Mutex and ConditionVariable on the system's slim locks by viewing their srw_ and cv_
 * members as the system's own types.
 */
#include <windows.h>

#include "platform/mutex.h"

static_assert(sizeof(SRWLOCK) == sizeof(void*), "an SRWLOCK is one pointer");
static_assert(sizeof(CONDITION_VARIABLE) == sizeof(void*), "a CONDITION_VARIABLE is one pointer");

// Not recursive: a thread that locks again deadlocks.
void Mutex::lock() { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }

void Mutex::unlock() { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }

// The caller must hold mutex, which is released during the sleep; wakes can be spurious, so the
// condition needs rechecking.
void ConditionVariable::Wait(Mutex& mutex) {
  SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&cv_),
                            reinterpret_cast<PSRWLOCK>(&mutex.srw_), INFINITE, 0);
}

void ConditionVariable::WakeAll() { WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&cv_)); }
