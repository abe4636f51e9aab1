// Whom an installation is for: the whole machine (administrator rights,
// Program Files, the machine's uninstall key) or the user who runs setup
// (no elevation, the user's own programs folder and uninstall key).
#pragma once

#include <string>

#include "platform/registry.h"

enum class InstallScope { kMachine, kUser };

// The registry root that holds the uninstall entry of an installation of
// this scope.
inline RegistryRoot UninstallRoot(InstallScope scope) {
  return scope == InstallScope::kUser ? RegistryRoot::kCurrentUser
                                      : RegistryRoot::kLocalMachine;
}

// The value of setup.ini's [general] scope: missing (empty) or "machine"
// is kMachine, "user" is kUser, letter case ignored. Anything else raises
// Exception "scope \"<value>\" is neither \"machine\" nor \"user\"", as a
// medium meant for one user must not quietly install for the machine.
InstallScope ParseInstallScope(const std::string& value);

// Whether dest names a folder relative to a current folder: no drive
// ("C:") and no leading separator.
bool IsRelativeFolder(const std::string& dest);

// Why dest, an application's [data] dest, does not suit a medium of this
// scope, or "" when it does. Per machine it must not be relative (it would
// land below whatever folder setup is started in); per user it must be a
// plain relative name (no drive, no leading separator, no "..": see
// IsSafeRelativePath), a folder below the user's programs folder.
std::string DestinationProblem(InstallScope scope, const std::string& dest);
