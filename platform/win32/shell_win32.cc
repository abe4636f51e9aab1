// Win32 side of the shell services: the shell link object through COM, the
// Windows directory, short paths and the folder picker.
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/shell.h"
#include "platform/win32/code_page.h"
#include "platform/win32/scoped_win.h"

namespace {

constexpr int kBufferSize = 1024;

}  // namespace

ShellLinkStep WriteShellLink(const std::string& target, const std::string& working_dir,
                             const std::string& icon, const std::string& link_file) {
  // A thread that already has COM gets S_FALSE or a mode mismatch here;
  // either way it can go on.
  CoInitialize(nullptr);

  ComRef<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.out_void()))) {
    return ShellLinkStep::kCoCreate;
  }
  if (FAILED(link.get()->SetPath(target.c_str()))) return ShellLinkStep::kSetPath;
  if (!icon.empty() && FAILED(link.get()->SetIconLocation(icon.c_str(), 0))) {
    return ShellLinkStep::kSetIcon;
  }
  if (FAILED(link.get()->SetWorkingDirectory(working_dir.c_str()))) return ShellLinkStep::kSetCwd;

  ComRef<IPersistFile> file;
  if (FAILED(link.get()->QueryInterface(IID_IPersistFile, file.out_void()))) {
    return ShellLinkStep::kQueryInterface;
  }
  // A name that does not fit leaves the buffer empty, and Save refuses it.
  WCHAR wide[kBufferSize] = {0};
  if (MultiByteToWideChar(CP_ACP, 0, link_file.c_str(), -1, wide, kBufferSize) == 0) {
    wide[0] = 0;
  }
  if (FAILED(file.get()->Save(wide, TRUE))) return ShellLinkStep::kSave;
  return ShellLinkStep::kNone;
}

std::string GetWindowsDir() {
  char buffer[kBufferSize] = {0};
  UINT n = GetWindowsDirectoryA(buffer, kBufferSize);
  if (n == 0 || n >= static_cast<UINT>(kBufferSize)) return std::string();
  return std::string(buffer);
}

std::string UserProgramsFolder() {
  PWSTR known = nullptr;
  std::string folder;
  bool fits = true;
  if (SUCCEEDED(
          SHGetKnownFolderPath(FOLDERID_UserProgramFiles, KF_FLAG_DONT_VERIFY, nullptr, &known))) {
    folder = ToAnsiCodePage(known, &fits);
  }
  CoTaskMemFree(known);
  if (!folder.empty()) return fits ? folder : std::string();
  // Systems that know no such folder have the local application data one.
  WCHAR local[MAX_PATH] = {0};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local))) {
    return std::string();
  }
  folder = ToAnsiCodePage(local, &fits);
  return fits && !folder.empty() ? folder + "\\Programs" : std::string();
}

std::string ShortPath(const std::string& path) {
  char buffer[kBufferSize] = {0};
  DWORD n = GetShortPathNameA(path.c_str(), buffer, kBufferSize);
  if (n == 0 || n >= static_cast<DWORD>(kBufferSize)) return path;
  return std::string(buffer);
}

std::string BrowseForFolder(const std::string& title, void* owner) {
  // The picker is a COM client; the window thread may not have COM yet.
  CoInitialize(nullptr);

  char title_buffer[kBufferSize] = {0};
  std::strncpy(title_buffer, title.c_str(), kBufferSize - 1);
  char display_name[kBufferSize] = {0};

  BROWSEINFOA info;
  std::memset(&info, 0, sizeof info);
  info.hwndOwner = static_cast<HWND>(owner);
  info.pidlRoot = nullptr;
  info.pszDisplayName = display_name;
  info.lpszTitle = title_buffer;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = nullptr;

  ScopedCoTaskMem<LPITEMIDLIST> item(SHBrowseForFolderA(&info));
  if (!item.valid()) return std::string();
  // Asked wide: the ANSI path would hold '?' for what the code page lacks.
  wchar_t path[kBufferSize] = {0};
  if (!SHGetPathFromIDListW(item, path)) return std::string();
  bool fits = true;
  std::string folder = ToAnsiCodePage(path, &fits);
  if (!fits) {
    Throw<Exception>(NotInCodePageMessage("The folder", folder) + "; choose another folder");
  }
  return folder;
}
