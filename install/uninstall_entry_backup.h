// The uninstall entry's values as they were before an installation wrote
// them, taken whole (every value with its type and data, whatever other
// code put there), so that a failed installation can leave the entry
// exactly as it found it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "config/install_scope.h"
#include "platform/registry.h"

struct UninstallEntryBackup {
  bool existed = false;
  std::vector<std::pair<std::string, RegistryValue>> values;  // name, value
  InstallScope scope = InstallScope::kMachine;                // whose Uninstall key holds it
};

// Reads the group's entry below the Uninstall key of scope. An entry that cannot be
// opened counts as absent; one whose values cannot all be read raises
// ERegistryException, since it could not be put back.
UninstallEntryBackup BackUpUninstallEntry(const std::string& group,
                                          InstallScope scope = InstallScope::kMachine);

// Makes the group's entry (below the Uninstall key of backup.scope) what
// backup says: deleted when it did not exist;
// otherwise every remembered value written back with its type and data and
// every other value deleted. Raises ERegistryException when a value cannot
// be written or deleted. The caller makes sure group is a plain name of one
// key.
void RestoreUninstallEntry(const std::string& group, const UninstallEntryBackup& backup);
