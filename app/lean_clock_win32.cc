// std::chrono::steady_clock::now (the installer's phase timer) on the
// performance counter: the runtime's own reads clock_gettime of the POSIX
// thread emulation, which would bring that into setup.exe
// (lean_threads_win32.cc says why it is kept out). The runtime unit holds
// system_clock::now too: a use of that makes the link fail with a duplicate
// symbol, never silently.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <type_traits>

namespace std::chrono {
inline namespace _V2 {

steady_clock::time_point steady_clock::now() noexcept {
  static_assert(std::is_same_v<steady_clock::duration, nanoseconds>);
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  // In two parts, so that no product overflows for any uptime.
  int64_t seconds = counter.QuadPart / frequency.QuadPart;
  int64_t rest = counter.QuadPart % frequency.QuadPart;
  return time_point(nanoseconds(seconds * 1000000000 + rest * 1000000000 / frequency.QuadPart));
}

}  // namespace _V2
}  // namespace std::chrono
