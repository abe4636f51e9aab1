// Removing one installation by its install log, apart from any window: the
// question to the user comes in as a callback, so the whole removal can run
// and be checked without one.
#pragma once

#include <functional>
#include <string>

#include "config/install_scope.h"
#include "install/next_start.h"
#include "sys/string_list.h"

// Asked with the application's name; true means "go ahead".
using ConfirmRemoval = std::function<bool(const std::string& name)>;

// Asked when running programs hold files of the installation, with the
// names of those programs (empty when the system cannot tell) and the held
// files: true means "look again" (Retry), false "stop" (Cancel): nothing is
// removed then.
using HeldFilesChoice =
    std::function<bool(const StringList& applications, const StringList& files)>;

// What a removal could not finish now.
struct RemovalReport {
  StringList at_next_start;  // held files and folders, deleted at the next start
  StringList left;           // held files whose deletion could not be planned
  StringList passed_over;    // lines saying what a link or junction kept from removal
  bool cancelled_held = false;  // HeldFilesChoice said Cancel
  // Whom the removed installation was for (ScopeOfInstallation), known once
  // the removal was confirmed: what the running uninstall.exe needs to
  // choose how its own file goes.
  InstallScope scope = InstallScope::kMachine;
};

// Opens the log at log_path (EFOpenError when it cannot; EReadError when it
// is shorter than its header) and asks confirm with its group name. On No the
// log is closed and nothing changes: returns false. On Yes, in order:
//  - deletes the logged files, but only those inside the install folder (the
//    log's own folder) or inside the program group's folder under the
//    Programs folder; any other entry is passed over, so a forged log cannot
//    reach files elsewhere. So is an entry reached through a link or
//    junction (InstallPlaces::LinkOnTheWay), which report->passed_over
//    names. A log cut short raises EReadError after the entries before the
//    damage are gone, and nothing below happens;
//  - deletes the log file and, unless it is the running program, the
//    install folder's uninstall.exe; then removes the emptied install folder
//    tree and group folder tree; a group folder with a link or junction on
//    its way is left as it is, and report->passed_over says so;
//  - deletes the application's key beneath the Uninstall key (Software,
//    Microsoft, Windows, CurrentVersion) of the installation's scope:
//    HKEY_CURRENT_USER when that root's entry of the group names the log's
//    folder as its InstallLocation (ScopeOfInstallation), else
//    HKEY_LOCAL_MACHINE.
// A group name that is not a plain relative name (empty, a leading
// backslash, "..", a drive or any ':') names no group folder and no registry
// key: nothing there is touched. Failed deletions are passed over silently.
// Returns true.
//
// Files that running programs hold: when on_held is given, it is asked
// after confirm's Yes, before anything is deleted, as long as some file of
// the log is held and it answers Retry; on Cancel the log is closed,
// report->cancelled_held set, nothing changes, and false is returned.
// Then a held file that cannot be deleted is handed to next (when null,
// NextStartOf the installation's scope) for deletion
// at the next start (report->at_next_start), and so are the hidden backup
// folders an earlier installation left (RollbackJournal::RemoveLeftovers)
// and, last, the folders of both trees that hold nothing else. When the
// deletion of a held file cannot be planned (report->left), the log and the
// uninstall entry stay, so that a later removal can finish the work.
bool UninstallFromLog(const std::string& log_path, const ConfirmRemoval& confirm,
                      RemovalReport* report = nullptr, const HeldFilesChoice& on_held = {},
                      NextStart* next = nullptr);

// How a removal that ran ended: kExitSuccess ("Removed."), kExitRestartNeeded
// (a line per file or folder deleted at the next start, then the end) or
// kExitFailed (the held files that stay, named).
struct RemovalEnd {
  int status;
  StringList trace;
};
RemovalEnd EndOfRemoval(const RemovalReport& report);

// The held files among the existing files and folders of paths.
StringList HeldAmong(const StringList& paths);

// The Retry / Cancel question about held files: the applications by name,
// or where the system named none, the files (the first ten and how many
// more).
std::string HeldFilesText(const StringList& applications, const StringList& files);

// Whether name may be used below the Programs folder and the Uninstall key
// without leaving the application's own folder or key.
bool IsOwnGroupName(const std::string& name);
