// run_marker.exe: the installed application of the end-to-end test of the
// run box. Started, it writes the file "started.txt" into its working
// folder, holding that folder's path, and ends: the test sees that it ran
// and where.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char folder[MAX_PATH];
  const DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return 1;
  HANDLE marker = CreateFileA("started.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const BOOL ok = WriteFile(marker, folder, length, &written, nullptr);
  CloseHandle(marker);
  return ok && written == length ? 0 : 1;
}
