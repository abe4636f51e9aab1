// The thread support that the C++ runtime asks for, on Windows's own
// services, so that setup.exe links none of the POSIX thread emulation of
// the compiler's runtime (about 28 KB).
//
// The runtime reaches that emulation through three doors, each closed here
// by defining the entry point the program's code or the runtime calls:
//
//  - Local statics: the compiler guards their first initialisation with
//    __cxa_guard_acquire/release/abort. Same protocol as the runtime's:
//    the guard's first byte says "done" (the compiler reads it with an
//    acquire load before calling in), its second byte says "someone is
//    initialising"; a thread that finds the second byte set sleeps until
//    the initialiser ends. No lock is held while an initialiser runs, so
//    one static's initialiser may initialise another.
//  - pthread_once, by which the 32-bit DWARF unwinder sets itself up once:
//    the same protocol on the two low bytes of the once flag. (Its locks,
//    pthread_mutex_*, stay the emulation's: a small unit of their own.)
//  - Thread-local data: the runtime keeps each thread's exception state in
//    emulated thread-local storage, __emutls_get_address. Here each thread
//    holds an array of its objects in a fiber-local slot, whose callback
//    frees them when the thread ends.
//
// The program's own threads and locks are platform/thread.h and
// platform/mutex.h. As with lean_runtime_win32.cc, a runtime unit that
// still comes in for another of its functions makes the link fail with a
// duplicate symbol, never silently.
#include <windows.h>

#include <cxxabi.h>
#include <pthread.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

SRWLOCK once_lock = SRWLOCK_INIT;
CONDITION_VARIABLE once_ended = CONDITION_VARIABLE_INIT;

// The protocol of a guard: bytes[0] "done", bytes[1] "initialising". True
// when the caller is to run the initialisation and then call EndOnce.
bool BeginOnce(unsigned char* bytes) {
  if (__atomic_load_n(&bytes[0], __ATOMIC_ACQUIRE)) return false;
  AcquireSRWLockExclusive(&once_lock);
  for (;;) {
    if (bytes[0]) break;
    if (!bytes[1]) {
      bytes[1] = 1;
      ReleaseSRWLockExclusive(&once_lock);
      return true;
    }
    SleepConditionVariableSRW(&once_ended, &once_lock, INFINITE, 0);
  }
  ReleaseSRWLockExclusive(&once_lock);
  return false;
}

// Clears "initialising" and, when done, sets "done", then wakes the waiters.
void EndOnce(unsigned char* bytes, bool done) {
  AcquireSRWLockExclusive(&once_lock);
  bytes[1] = 0;
  if (done) __atomic_store_n(&bytes[0], 1, __ATOMIC_RELEASE);
  ReleaseSRWLockExclusive(&once_lock);
  WakeAllConditionVariable(&once_ended);
}

unsigned char* BytesOf(void* state) { return static_cast<unsigned char*>(state); }

}  // namespace

namespace __cxxabiv1 {

extern "C" int __cxa_guard_acquire(__guard* guard) { return BeginOnce(BytesOf(guard)) ? 1 : 0; }

extern "C" void __cxa_guard_release(__guard* guard) noexcept { EndOnce(BytesOf(guard), true); }

extern "C" void __cxa_guard_abort(__guard* guard) noexcept { EndOnce(BytesOf(guard), false); }

}  // namespace __cxxabiv1

// Only the 32-bit unwinder calls it; elsewhere the emulation's own stays
// free to come in (the tests' programs use it). PTHREAD_ONCE_INIT is 0:
// both bytes clear. The initialisers are C functions of the runtime, which
// do not throw.
#ifdef __i386__
extern "C" int pthread_once(pthread_once_t* once, void (*init)(void)) {
  if (BeginOnce(BytesOf(once))) {
    init();
    EndOnce(BytesOf(once), true);
  }
  return 0;
}
#endif

namespace {

// What the compiler emits for each thread-local variable (its layout is
// the runtime's interface). index is 0 until the first access gives the
// variable its place in every thread's array, counted from 1.
struct EmutlsObject {
  uintptr_t size;
  uintptr_t align;
  uintptr_t index;
  const void* initial;  // null: zero-filled
};

// One thread's variables: values[i - 1] is the variable of index i, each
// a block of its own whose start is stored just before the aligned value.
struct EmutlsArray {
  uintptr_t count;
  void* values[1];
};

SRWLOCK emutls_lock = SRWLOCK_INIT;
DWORD emutls_slot = FLS_OUT_OF_INDEXES;
uintptr_t emutls_indexes = 0;

void WINAPI FreeThreadValues(void* data) {
  auto* array = static_cast<EmutlsArray*>(data);
  if (array == nullptr) return;
  for (uintptr_t i = 0; i < array->count; ++i) {
    if (array->values[i] != nullptr) std::free(static_cast<void**>(array->values[i])[-1]);
  }
  std::free(array);
}

uintptr_t IndexOf(EmutlsObject* object) {
  uintptr_t index = __atomic_load_n(&object->index, __ATOMIC_ACQUIRE);
  if (index != 0) return index;
  AcquireSRWLockExclusive(&emutls_lock);
  index = object->index;
  if (index == 0) {
    if (emutls_slot == FLS_OUT_OF_INDEXES) emutls_slot = FlsAlloc(&FreeThreadValues);
    if (emutls_slot == FLS_OUT_OF_INDEXES) std::abort();
    index = ++emutls_indexes;
    __atomic_store_n(&object->index, index, __ATOMIC_RELEASE);
  }
  ReleaseSRWLockExclusive(&emutls_lock);
  return index;
}

// This thread's array, grown to hold index.
EmutlsArray* ThreadArray(uintptr_t index) {
  auto* array = static_cast<EmutlsArray*>(FlsGetValue(emutls_slot));
  if (array != nullptr && array->count >= index) return array;
  uintptr_t count = index + 8;
  auto* grown = static_cast<EmutlsArray*>(
      std::realloc(array, sizeof(EmutlsArray) + (count - 1) * sizeof(void*)));
  if (grown == nullptr) std::abort();
  uintptr_t old_count = array == nullptr ? 0 : grown->count;
  std::memset(&grown->values[old_count], 0, (count - old_count) * sizeof(void*));
  grown->count = count;
  FlsSetValue(emutls_slot, grown);
  return grown;
}

void* NewValue(const EmutlsObject* object) {
  uintptr_t align = object->align < sizeof(void*) ? sizeof(void*) : object->align;
  void* block = std::malloc(object->size + align + sizeof(void*));
  if (block == nullptr) std::abort();
  uintptr_t start = reinterpret_cast<uintptr_t>(block) + sizeof(void*);
  void* value = reinterpret_cast<void*>((start + align - 1) & ~(align - 1));
  static_cast<void**>(value)[-1] = block;
  if (object->initial != nullptr) {
    std::memcpy(value, object->initial, object->size);
  } else {
    std::memset(value, 0, object->size);
  }
  return value;
}

}  // namespace

extern "C" void* __emutls_get_address(EmutlsObject* object) {
  uintptr_t index = IndexOf(object);
  EmutlsArray* array = ThreadArray(index);
  void*& value = array->values[index - 1];
  if (value == nullptr) value = NewValue(object);
  return value;
}
