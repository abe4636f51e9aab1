// Whom an installation is for: the whole machine (administrator rights,
// Program Files, the machine's uninstall key) or the user who runs setup
// (no elevation, the user's own programs folder and uninstall key).
#pragma once

#include "platform/registry.h"

enum class InstallScope { kMachine, kUser };

// The registry root that holds the uninstall entry of an installation of
// this scope.
inline RegistryRoot UninstallRoot(InstallScope scope) {
  return scope == InstallScope::kUser ? RegistryRoot::kCurrentUser
                                      : RegistryRoot::kLocalMachine;
}
