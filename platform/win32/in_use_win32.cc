#include <windows.h>
#include <restartmanager.h>

#include <string>
#include <vector>

#include "platform/in_use.h"
#include "platform/win32/code_page.h"
#include "platform/win32/scoped_win.h"

namespace {

using RmStartSessionFn = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR[]);
using RmRegisterResourcesFn = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR[], UINT, RM_UNIQUE_PROCESS[],
                                             UINT, LPCWSTR[]);
using RmGetListFn = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO[], LPDWORD);
using RmEndSessionFn = DWORD(WINAPI*)(DWORD);

struct ModuleTraits {
  using Type = HMODULE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type module) { return module != nullptr; }
  static void Free(Type module) { FreeLibrary(module); }
};
using ScopedModule = ScopedResource<ModuleTraits>;

template <typename Fn>
Fn Function(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The restart manager, from the system folder only (it is missing on old
// systems and under Wine may tell nothing); null when it is not there.
ScopedModule LoadRestartManager() {
  char system_dir[MAX_PATH];
  const UINT length = GetSystemDirectoryA(system_dir, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return ScopedModule();
  const std::string path = std::string(system_dir) + "\\rstrtmgr.dll";
  return ScopedModule(LoadLibraryA(path.c_str()));
}

// The processes of one restart-manager session that holds paths.
std::vector<RM_PROCESS_INFO> HoldingProcesses(HMODULE module,
                                              const std::vector<std::string>& paths) {
  auto start = Function<RmStartSessionFn>(module, "RmStartSession");
  auto enroll = Function<RmRegisterResourcesFn>(module, "RmRegisterResources");
  auto list = Function<RmGetListFn>(module, "RmGetList");
  auto end = Function<RmEndSessionFn>(module, "RmEndSession");
  if (!start || !enroll || !list || !end) return {};
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  if (start(&session, 0, key) != ERROR_SUCCESS) return {};
  std::vector<std::vector<wchar_t>> wide;
  std::vector<LPCWSTR> names;
  for (const std::string& path : paths) wide.push_back(ToWide(path, CP_ACP));
  for (const auto& name : wide) names.push_back(name.data());
  std::vector<RM_PROCESS_INFO> processes;
  if (!names.empty() && enroll(session, static_cast<UINT>(names.size()), names.data(), 0, nullptr,
                               0, nullptr) == ERROR_SUCCESS) {
    // The list may grow between the two calls; a few tries are enough.
    for (int attempt = 0; attempt < 4; ++attempt) {
      UINT needed = 0, count = static_cast<UINT>(processes.size());
      DWORD reasons = 0;
      const DWORD status = list(session, &needed, &count, processes.data(), &reasons);
      if (status == ERROR_SUCCESS) {
        processes.resize(count);
        break;
      }
      processes.clear();
      if (status != ERROR_MORE_DATA) break;
      processes.resize(needed);
    }
  }
  end(session);
  return processes;
}

}  // namespace

namespace {

// Whether opening path so fails because someone else has it.
bool OpenFailsAsShared(const std::string& path, DWORD access, DWORD sharing) {
  ScopedHandle handle(CreateFileA(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (handle.valid()) return false;
  const DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

}  // namespace

bool IsHeld(const std::string& path) {
  // Without any sharing, an open fails while anyone else has the file or
  // folder open. A running program's file may have no open handle left,
  // only its image in memory, which refuses every writer however much he
  // shares; a read-only file refuses him too, but as access denied.
  if (OpenFailsAsShared(path, GENERIC_READ, 0)) return true;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  return OpenFailsAsShared(path, GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

std::vector<std::string> ApplicationsHolding(const std::vector<std::string>& paths) {
  ScopedModule module = LoadRestartManager();
  if (!module.valid()) return {};
  std::vector<std::string> names;
  for (const RM_PROCESS_INFO& process : HoldingProcesses(module, paths)) {
    std::string name = ToAnsiCodePage(process.strAppName, nullptr);
    if (name.empty()) continue;
    bool known = false;
    for (const std::string& seen : names) known = known || seen == name;
    if (!known) names.push_back(name);
  }
  return names;
}

bool MoveAtNextStart(const std::string& from, const std::string& to) {
  if (to.empty()) return MoveFileExA(from.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
}
