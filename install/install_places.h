// The places where an installation puts what its install log lists: the
// install folder and the program group's folder below the Programs folder,
// and, for its desktop shortcuts, single .lnk files directly on the desktop
// of the same user (install/desktop_shortcuts.h). A log is a file anyone
// who may write to the install folder could change, so whatever acts on its
// entries (the uninstaller, an upgrade) touches only entries inside these
// places, and none reached through a link or junction (LinkOnTheWay).
#pragma once

#include <map>
#include <string>

// Full forms (Env::FullPath) of many paths that share few folders: each
// folder is resolved once, since under Windows that costs a file-system
// query per part, and the file name is joined to it as it stands.
class FullPaths {
 public:
  std::string Of(const std::string& path);
  // PathKey of Of(path): the spelling by which two paths compare.
  std::string KeyOf(const std::string& path);

 private:
  std::map<std::string, std::string> folders_;
};

class InstallPlaces {
 public:
  // install_folder: where the log lies ("" for the current folder). group:
  // the log's program group; a group that is not a plain relative name
  // (empty, a leading backslash, "..", a drive or any ':') names no group
  // folder, and then only the install folder counts.
  InstallPlaces(const std::string& install_folder, const std::string& group);

  // Whether path lies below the install folder or the group folder, or is
  // a .lnk file directly on the desktop (GetDesktopFolder), compared in
  // full form (so relative and short spellings of one place agree; ASCII
  // case ignored). One thread at a time.
  bool Holds(const std::string& path) const;

  // The first link or junction on the way to path, which the place holding
  // it may lead anywhere (FirstLinkBelow); "" when there is none. Below the
  // install folder the way begins inside it: the folder itself is where the
  // user chose to install. The group folder is one the installer made below
  // the Programs folder, so the way to it begins there, and the group
  // folder itself and its own parts count too. A shortcut on the desktop
  // counts only as itself: path, when it is a link. path lies in one of
  // the places (Holds) or is the group folder; "" for any other path.
  std::string LinkOnTheWay(const std::string& path) const;

  const std::string& install_folder() const { return install_folder_; }
  // JoinPath(GetProgramsFolder(), group), or "" when the group names none.
  const std::string& group_folder() const { return group_folder_; }

 private:
  // Whether full is a shortcut directly on the desktop.
  bool OnDesktop(const std::string& full) const;

  std::string install_folder_;  // full form
  std::string group_folder_;
  std::string full_group_folder_;
  std::string full_programs_folder_;
  std::string full_desktop_folder_;  // "" when the desktop is not known
  mutable FullPaths full_paths_;
};

// What the trace says of a path left alone because LinkOnTheWay found link.
std::string PassedOverThroughLink(const std::string& path, const std::string& link);
