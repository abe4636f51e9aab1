// The desktop shortcuts of an application: each shortcut whose [links]
// desktopN is 1 is made a second time on the desktop of the user whose
// Programs folder gets the program group (GetDesktopFolder), named by the
// last part of its name ("Tools\Viewer" gives "Viewer.lnk"). The install
// log lists them as shortcuts, so whatever removes the logged shortcuts
// removes them; the places that act on a log's entries (InstallPlaces)
// accept them only as .lnk files directly on that desktop.
#pragma once

#include <string>

#include "config/app_list.h"
#include "sys/string_list.h"

// The path of shortcut i of item on desktop.
std::string DesktopShortcutPath(const AppItem& item, int32_t i, const std::string& desktop);

// The paths on desktop of every shortcut of item marked for the desktop, in
// link order, whether or not the user chose to have them (DesktopLinks).
StringList DesktopShortcutPaths(const AppItem& item, const std::string& desktop);

// Where this installation puts desktop shortcuts: GetDesktopFolder(), or ""
// when item makes none (no shortcut is marked, or the user declined them).
// Raises Exception when it would make some but the desktop folder is not
// known, or when two of them would get one name.
std::string DesktopForShortcuts(const AppItem& item);

// Whether path (a full form) is a shortcut file (".lnk", ASCII case
// ignored) lying directly in desktop (a full form, not empty).
bool IsShortcutOnDesktop(const std::string& path, const std::string& desktop);
