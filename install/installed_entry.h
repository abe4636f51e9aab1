// The application's entries in the system's list of installed programs, as
// a new installation finds them before it writes anything: the machine's
// (HKEY_LOCAL_MACHINE) and the current user's (HKEY_CURRENT_USER), each
// the key named by the program group below ...\CurrentVersion\Uninstall.
//
// An entry tells where its installation lives and which version it is.
// The folder comes from UninstallString when that names an uninstall.exe
// (the program the entry runs, so the one place sure to hold the
// installation's install.log), else from InstallLocation; a folder that is
// not a full path (a drive and a separator, a share, or a leading '/' on a
// build without drives) counts as none, since it would be taken relative
// to whatever the current folder is. Nothing here trusts the folder
// further: what is removed from it is what its own install.log lists
// (earlier_installation.h).
#pragma once

#include <string>
#include <vector>

#include "config/install_scope.h"

struct InstalledEntry {
  InstallScope scope = InstallScope::kMachine;  // whose key holds it
  std::string folder;   // without a trailing separator; "" when it names none
  std::string version;  // DisplayVersion; "" when it has none
};

// The group's entries that exist, the machine's first. Keys that cannot be
// opened count as absent; nothing is created.
std::vector<InstalledEntry> FindInstalledEntries(const std::string& group);

// The folder an entry's values name, by the rule above: uninstall_string
// and install_location as stored (quotes and all).
std::string FolderOfEntry(const std::string& uninstall_string, const std::string& install_location);

// The scope of the installation in install_folder whose program group is
// group: kUser when the current user's uninstall key holds the group's
// entry and its InstallLocation names install_folder (compared as full
// paths, case and a trailing separator aside), else kMachine. The
// uninstaller is started from that entry or from the log beside it, so the
// entry tells where it lives even when another installation of the group
// is registered for the machine.
InstallScope ScopeOfInstallation(const std::string& group, const std::string& install_folder);
