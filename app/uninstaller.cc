#include "app/uninstaller.h"

#include "install/install_log.h"
#include "platform/env.h"
#include "platform/registry.h"
#include "sys/file_lib.h"
#include "sys/path_safety.h"
#include "sys/shell_unit.h"
#include "sys/string_utils.h"

namespace {

// Registry failures here are passed over: the key may already be gone, or
// the account may not write HKEY_LOCAL_MACHINE; the files are what matters.
void DeleteUninstallKey(const std::string& name) {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
  for (const char* key : {"Software", "Microsoft", "Windows", "CurrentVersion", "Uninstall"}) {
    if (!registry.OpenKey(key, true)) return;
  }
  registry.DeleteKey(name);
}

}  // namespace

bool IsOwnGroupName(const std::string& name) { return IsSafeRelativePath(name); }

bool UninstallFromLog(const std::string& log_path, const ConfirmRemoval& confirm) {
  const std::string name = LogOpen(log_path);
  if (!confirm(name)) {
    LogClose();
    return false;
  }
  const std::string install_folder = ExtractFilePath(log_path);
  const bool own_group = IsOwnGroupName(name);
  const std::string group_folder = own_group ? JoinPath(GetProgramsFolder(), name) : "";

  LogDeleteFilesWhere([&](const std::string& path) {
    return IsPathInside(path, install_folder) ||
           (own_group && IsPathInside(path, group_folder));
  });
  Env::Default().RemoveFile(log_path);
  if (!install_folder.empty()) RemoveEmptyDirs(install_folder);
  if (own_group) {
    RemoveEmptyDirs(group_folder);
    DeleteUninstallKey(name);
  }
  return true;
}
