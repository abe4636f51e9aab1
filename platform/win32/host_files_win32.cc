// Win32 side of host_files.h.
#include <windows.h>

#include "platform/host_files.h"
#include "platform/win32/scoped_win.h"

namespace {

// Opened for no access at all, so that a file another program holds
// without sharing can still be looked at; folders need backup semantics.
bool Identity(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  ScopedHandle file(CreateFileA(path.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() && GetFileInformationByHandle(file, info);
}

}  // namespace

std::string HostSpelling(const std::string& path) { return path; }

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!Identity(a, &ia) || !Identity(b, &ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}
