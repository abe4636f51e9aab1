/*
 * Works out where an application's desktop shortcuts go, refuses a set that cannot be made, and
 * recognises such a shortcut by its path. DesktopForShortcuts tests the very paths
 * DesktopShortcutPaths lists, so a clash shows from the names alone.
 */
#include "install/desktop_shortcuts.h"

#include "platform/errors.h"
#include "platform/names.h"
#include "sys/path_utils.h"
#include "sys/shell_unit.h"

std::string DesktopShortcutPath(const AppItem& item, int32_t i, const std::string& desktop) {
  return JoinPath(desktop, DesktopLinkName(item.LinkNames[i])) + ".lnk";
}

StringList DesktopShortcutPaths(const AppItem& item, const std::string& desktop) {
  StringList paths;
  for (int32_t i = 0; i < item.LinkCount; ++i) {
    if (LinkOnDesktop(item, i)) paths.push_back(DesktopShortcutPath(item, i, desktop));
  }
  return paths;
}

std::string DesktopForShortcuts(const AppItem& item) {
  if (!item.DesktopLinks || !HasDesktopLinks(item)) return "";
  const std::string desktop = GetDesktopFolder();
  if (desktop.empty()) {
    Throw<Exception>(
        "The desktop shortcuts cannot be made: the Shell Folders key names no Desktop folder "
        "beside the Programs folder");
  }
  const StringList paths = DesktopShortcutPaths(item, desktop);
  // Different links can share a last part: "Tools\Viewer" and "Extras\Viewer" both give
  // "Viewer.lnk".
  for (size_t a = 0; a < paths.size(); ++a) {
    for (size_t b = a + 1; b < paths.size(); ++b) {
      if (CompareAsWindowsNames(paths[a], paths[b]) == 0) {
        Throw<Exception>("Two desktop shortcuts would have one name: " + paths[b]);
      }
    }
  }
  return desktop;
}

bool IsShortcutOnDesktop(const std::string& path, const std::string& desktop) {
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return false;
  const std::string name = path.substr(cut + 1);
  // A bare ".lnk" does not count, and the length test also keeps the start of substr from wrapping
  // below zero. The folder must equal the desktop, so a shortcut in a subfolder fails.
  return name.size() > 4 && AsciiLower(name.substr(name.size() - 4)) == ".lnk" &&
         PathKey(WithoutTrailingSeparators(path.substr(0, cut))) ==
             PathKey(WithoutTrailingSeparators(desktop));
}
