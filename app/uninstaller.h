// Removing one installation by its install log, apart from any window: the
// question to the user comes in as a callback, so the whole removal can run
// and be checked without one.
#pragma once

#include <functional>
#include <string>

// Asked with the application's name; true means "go ahead".
using ConfirmRemoval = std::function<bool(const std::string& name)>;

// Opens the log at log_path (EFOpenError when it cannot; EReadError when it
// is shorter than its header) and asks confirm with its group name. On No the
// log is closed and nothing changes: returns false. On Yes, in order:
//  - deletes the logged files, but only those inside the install folder (the
//    log's own folder) or inside the program group's folder under the
//    Programs folder; any other entry is passed over, so a forged log cannot
//    reach files elsewhere. A log cut short raises EReadError after the
//    entries before the damage are gone, and nothing below happens;
//  - deletes the log file and, unless it is the running program, the
//    install folder's uninstall.exe; then removes the emptied install folder
//    tree and group folder tree;
//  - deletes the application's key beneath the Uninstall key of
//    HKEY_LOCAL_MACHINE (Software, Microsoft, Windows, CurrentVersion).
// A group name that is not a plain relative name (empty, a leading
// backslash, "..", a drive or any ':') names no group folder and no registry
// key: nothing there is touched. Failed deletions are passed over silently.
// Returns true.
bool UninstallFromLog(const std::string& log_path, const ConfirmRemoval& confirm);

// Whether name may be used below the Programs folder and the Uninstall key
// without leaving the application's own folder or key.
bool IsOwnGroupName(const std::string& name);
