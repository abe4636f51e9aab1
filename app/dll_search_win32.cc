#include "app/dll_search_win32.h"

#include <windows.h>

namespace {

template <typename Fn>
Fn KernelFunction(const char* name) {
  // kernel32 is mapped into every process: looking it up searches nothing.
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

}  // namespace

bool RestrictLibrarySearch() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  using SetDllDirectoryFn = BOOL(WINAPI*)(LPCSTR);
  auto set_default = KernelFunction<SetDefaultDllDirectoriesFn>("SetDefaultDllDirectories");
  if (set_default != nullptr && set_default(LOAD_LIBRARY_SEARCH_SYSTEM32)) return true;
  // Without it, at least the current folder leaves the search.
  auto set_dll_directory = KernelFunction<SetDllDirectoryFn>("SetDllDirectoryA");
  if (set_dll_directory != nullptr) set_dll_directory("");
  return false;
}
