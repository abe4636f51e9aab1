// Where the program meets the Windows shell: shortcuts, the Start menu's
// Programs folder and the Windows directory.
#pragma once

#include <string>

// Writes a shortcut file (".lnk") pointing at target, with the target's
// folder as working directory and, when icon is not empty, that icon. The
// folder of link_file must exist. Raises Exception
// "failed to create shortcut (<step>)" with step one of coCreate, SetPath,
// SetIcon, SetCWD, QI, Save.
void CreateShortcut(const std::string& target, const std::string& link_file,
                    const std::string& icon);

// The "Programs" value under the key
// Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders, first of
// HKEY_CURRENT_USER, then of HKEY_LOCAL_MACHINE; "" when the first root has the key but no (or an empty)
// value; "c:\windows\start-menyn\program" when neither root serves. The keys
// are opened for reading only. Never raises.
std::string GetProgramsFolder();

// The "Desktop" value beside the "Programs" value that GetProgramsFolder
// takes (same key, same root), so that desktop shortcuts go to the desktop
// of the user whose Programs folder gets the program group. "" when that
// root has no such string value, or when GetProgramsFolder falls back to its
// fixed folder. Never raises.
std::string GetDesktopFolder();
