#include "app/uninstaller.h"

#include "install/install_log.h"
#include "install/install_places.h"
#include "install/uninstall_entry.h"
#include "platform/env.h"
#include "platform/names.h"
#include "sys/file_lib.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"

namespace {

// The installation's uninstall.exe, which its log does not list. Run from
// elsewhere (setup.exe /uninstall LOG), the removal deletes it, so that the
// folder can go too; the running uninstall.exe leaves its own file to the
// next start of Windows (ScheduleSelfDelete), which also removes the folder.
void RemoveUninstallerUnlessRunning(const std::string& install_folder) {
  Env& env = Env::Default();
  const std::string uninstaller = JoinPath(install_folder, "uninstall.exe");
  if (PathKey(env.FullPath(uninstaller)) == PathKey(env.FullPath(env.ExePath()))) return;
  env.RemoveFile(uninstaller);
}

}  // namespace

bool IsOwnGroupName(const std::string& name) { return IsSafeRelativePath(name); }

bool UninstallFromLog(const std::string& log_path, const ConfirmRemoval& confirm) {
  const std::string name = LogOpen(log_path);
  if (!confirm(name)) {
    LogClose();
    return false;
  }
  // Compared in full form: the log may be named by a relative or short
  // path, while its entries hold the paths the installer built.
  const InstallPlaces places(ExtractFilePath(log_path), name);
  LogDeleteFilesWhere([&](const std::string& path) { return places.Holds(path); });
  Env::Default().RemoveFile(log_path);
  RemoveUninstallerUnlessRunning(places.install_folder());
  RemoveEmptyDirs(places.install_folder());
  if (!places.group_folder().empty()) {
    RemoveEmptyDirs(places.group_folder());
    // The path to the Uninstall key is created where missing, as the
    // registry object does when it opens it; only the entry is deleted.
    DeleteUninstallEntry(name, true);
  }
  return true;
}
