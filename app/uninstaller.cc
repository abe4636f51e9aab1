#include "app/uninstaller.h"

#include "install/install_log.h"
#include "install/install_places.h"
#include "install/uninstall_entry.h"
#include "platform/env.h"
#include "sys/file_lib.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"

bool IsOwnGroupName(const std::string& name) { return IsSafeRelativePath(name); }

bool UninstallFromLog(const std::string& log_path, const ConfirmRemoval& confirm,
                      const RemovalNotice& notice) {
  auto tell = [&notice](const std::string& line) {
    if (notice) notice(line);
  };
  const std::string name = LogOpen(log_path);
  if (!confirm(name)) {
    LogClose();
    return false;
  }
  // Compared in full form: the log may be named by a relative or short
  // path, while its entries hold the paths the installer built.
  const InstallPlaces places(ExtractFilePath(log_path), name);
  LogDeleteFilesWhere([&](const std::string& path) {
    if (!places.Holds(path)) return false;
    const std::string link = places.LinkOnTheWay(path);
    if (!link.empty()) tell(PassedOverThroughLink(path, link));
    return link.empty();
  });
  Env::Default().RemoveFile(log_path);
  RemoveEmptyDirs(places.install_folder());
  if (!places.group_folder().empty()) {
    const std::string link = places.LinkOnTheWay(places.group_folder());
    if (link.empty()) {
      RemoveEmptyDirs(places.group_folder());
    } else {
      tell(PassedOverThroughLink(places.group_folder(), link));
    }
    // The path to the Uninstall key is created where missing, as the
    // registry object does when it opens it; only the entry is deleted.
    DeleteUninstallEntry(name, true);
  }
  return true;
}
