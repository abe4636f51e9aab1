#include "install/install_places.h"

#include "platform/env.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
#include "sys/shell_unit.h"

InstallPlaces::InstallPlaces(const std::string& install_folder, const std::string& group) {
  Env& env = Env::Default();
  install_folder_ = env.FullPath(install_folder.empty() ? "." : install_folder);
  if (IsSafeRelativePath(group)) {
    group_folder_ = JoinPath(GetProgramsFolder(), group);
    full_group_folder_ = env.FullPath(group_folder_);
  }
}

bool InstallPlaces::Holds(const std::string& path) const {
  const std::string full = Env::Default().FullPath(path);
  return IsPathInside(full, install_folder_) ||
         (!full_group_folder_.empty() && IsPathInside(full, full_group_folder_));
}
