/*
 * Settles whether a path belongs to an installation and whether a link lies on the way to it. The
 * constructor resolves the places once; Holds and LinkOnTheWay then bring each path to full form
 * through one shared cache of folders and compare it with them. A place that could not be named
 * stays empty and is skipped before any comparison.
 */
#include "install/install_places.h"

#include "install/desktop_shortcuts.h"
#include "platform/env.h"
#include "platform/names.h"
#include "sys/link_check.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
#include "sys/shell_unit.h"

std::string FullPaths::Of(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return Env::Default().FullPath(path);
  // The folder with its separator, so that a root stays a root.
  const std::string folder = path.substr(0, cut + 1);
  // The key is the folder as spelled, so two spellings of one folder take two entries. An entry is
  // never refreshed: a relative folder keeps the full form of its first lookup.
  auto found = folders_.find(folder);
  if (found == folders_.end()) {
    const std::string full = WithoutTrailingSeparators(Env::Default().FullPath(folder));
    found = folders_.emplace(folder, full).first;
  }
  return found->second + "\\" + path.substr(cut + 1);
}

std::string FullPaths::KeyOf(const std::string& path) { return PathKey(Of(path)); }

InstallPlaces::InstallPlaces(const std::string& install_folder, const std::string& group) {
  Env& env = Env::Default();
  install_folder_ = env.FullPath(install_folder.empty() ? "." : install_folder);
  // For an unsafe group all three group fields stay empty, which later switches off every group
  // test.
  if (IsSafeRelativePath(group)) {
    const std::string programs = GetProgramsFolder();
    group_folder_ = JoinPath(programs, group);
    full_group_folder_ = env.FullPath(group_folder_);
    // No Programs folder makes the group's folder relative, as JoinPath does.
    full_programs_folder_ = env.FullPath(programs.empty() ? "." : programs);
  }
  const std::string desktop = GetDesktopFolder();
  if (!desktop.empty()) full_desktop_folder_ = env.FullPath(desktop);
}

bool InstallPlaces::OnDesktop(const std::string& full) const {
  return !full_desktop_folder_.empty() && IsShortcutOnDesktop(full, full_desktop_folder_);
}

bool InstallPlaces::Holds(const std::string& path) const {
  const std::string full = full_paths_.Of(path);
  return IsPathInside(full, install_folder_) ||
         (!full_group_folder_.empty() && IsPathInside(full, full_group_folder_)) || OnDesktop(full);
}

std::string InstallPlaces::LinkOnTheWay(const std::string& path) const {
  const std::string full = full_paths_.Of(path);
  // The install folder is tried first, so a path that also lies in another place is judged from
  // here.
  if (IsPathInside(full, install_folder_)) return FirstLinkBelow(install_folder_, full);
  if (OnDesktop(full)) return Env::Default().IsLink(full) ? full : "";
  if (full_group_folder_.empty()) return "";
  if (IsPathInside(full, full_group_folder_) || PathKey(full) == PathKey(full_group_folder_)) {
    // Should the two spellings disagree, the way begins at the group folder.
    const bool below_programs = IsPathInside(full, full_programs_folder_);
    // With group "Acme\Tool" the way starts at the Programs folder, so a link at "Acme" is found
    // too.
    return FirstLinkBelow(below_programs ? full_programs_folder_ : full_group_folder_, full);
  }
  return "";
}

std::string PassedOverThroughLink(const std::string& path, const std::string& link) {
  return "Passed over " + path + ": it is reached through the link or junction " + link +
         ", which may lead outside the installation.";
}
