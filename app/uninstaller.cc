#include "app/uninstaller.h"

#include "install/install_log.h"
#include "install/uninstall_entry.h"
#include "platform/env.h"
#include "sys/file_lib.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
#include "sys/shell_unit.h"

bool IsOwnGroupName(const std::string& name) { return IsSafeRelativePath(name); }

bool UninstallFromLog(const std::string& log_path, const ConfirmRemoval& confirm) {
  const std::string name = LogOpen(log_path);
  if (!confirm(name)) {
    LogClose();
    return false;
  }
  Env& env = Env::Default();
  // Compared in full form: the log may be named by a relative or short
  // path, while its entries hold the paths the installer built.
  const std::string log_folder = ExtractFilePath(log_path);
  const std::string install_folder = env.FullPath(log_folder.empty() ? "." : log_folder);
  const bool own_group = IsOwnGroupName(name);
  const std::string group_folder = own_group ? JoinPath(GetProgramsFolder(), name) : "";
  const std::string full_group_folder = own_group ? env.FullPath(group_folder) : "";

  LogDeleteFilesWhere([&](const std::string& path) {
    const std::string full = env.FullPath(path);
    return IsPathInside(full, install_folder) ||
           (own_group && IsPathInside(full, full_group_folder));
  });
  env.RemoveFile(log_path);
  RemoveEmptyDirs(install_folder);
  if (own_group) {
    RemoveEmptyDirs(group_folder);
    // The path to the Uninstall key is created where missing, as the
    // registry object does when it opens it; only the entry is deleted.
    DeleteUninstallEntry(name, true);
  }
  return true;
}
