/*
 * Reads what the registry says of a program group's installations, without changing it.
 * FindInstalledEntries collects one entry per scope, while ScopeOfInstallation looks only at the
 * current user's key and answers kMachine whenever that gives no match. Both read values through
 * TextValue, so a missing value and one of another kind look alike: empty.
 */
#include "install/installed_entry.h"

#include "install/uninstall_entry.h"
#include "platform/env.h"
#include "platform/names.h"
#include "platform/registry.h"
#include "sys/path_utils.h"

namespace {

// A string value up to its first zero byte (the system stores one at the
// end); "" when it is missing or holds no text.
std::string TextValue(Registry& registry, const char* name) {
  RegistryValue value;
  if (!registry.ReadValue(name, &value)) return "";
  if (value.kind != RegistryValueKind::kString && value.kind != RegistryValueKind::kExpandString) {
    return "";
  }
  // Without a zero byte find gives npos, and substr then keeps the whole text.
  return value.data.substr(0, value.data.find('\0'));
}

bool IsFullPath(const std::string& path) {
  // "C:app" fails here: without the separator it depends on the drive's current folder.
  if (path.size() >= 3 && path[1] == ':' && IsPathSeparator(path[2])) return true;
  if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) return true;
#ifndef _WIN32
  if (!path.empty() && path[0] == '/') return true;
#endif
  return false;
}

// The program a command line runs: the text in its leading quotes, or the
// whole line.
std::string ProgramOf(const std::string& command) {
  if (command.empty() || command[0] != '"') return command;
  const size_t close = command.find('"', 1);
  return command.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

std::string FullFolderOrNone(const std::string& folder) {
  const std::string bare = WithoutTrailingSeparators(folder);
  return IsFullPath(bare) ? bare : "";
}

}  // namespace

std::string FolderOfEntry(const std::string& uninstall_string,
                          const std::string& install_location) {
  const std::string program = ProgramOf(uninstall_string);
  // An unquoted line with arguments ends in "uninstall.exe /S", does not match, and leaves the
  // answer to install_location.
  if (EqualsIgnoringAsciiCase(ExtractFileName(program), "uninstall.exe")) {
    const std::string folder = FullFolderOrNone(ExtractFilePath(program));
    if (!folder.empty()) return folder;
  }
  return FullFolderOrNone(install_location);
}

std::vector<InstalledEntry> FindInstalledEntries(const std::string& group) {
  std::vector<InstalledEntry> found;
  for (InstallScope scope : {InstallScope::kMachine, InstallScope::kUser}) {
    Registry registry(UninstallRoot(scope), RegistryAccess::kRead);
    if (!OpenUninstallKey(registry, false) || !registry.OpenKey(group, false)) continue;
    InstalledEntry entry;
    entry.scope = scope;
    entry.folder = FolderOfEntry(TextValue(registry, "UninstallString"),
                                 TextValue(registry, "InstallLocation"));
    entry.version = TextValue(registry, "DisplayVersion");
    // An entry naming no usable folder is still reported, with folder empty, so callers must check
    // it.
    found.push_back(entry);
  }
  return found;
}

InstallScope ScopeOfInstallation(const std::string& group, const std::string& install_folder) {
  Registry registry(RegistryRoot::kCurrentUser, RegistryAccess::kRead);
  if (group.empty() || !OpenUninstallKey(registry, false) || !registry.OpenKey(group, false)) {
    return InstallScope::kMachine;
  }
  const std::string named = TextValue(registry, "InstallLocation");
  if (named.empty()) return InstallScope::kMachine;
  Env& env = Env::Default();
  const auto key = [&env](const std::string& path) {
    // Both sides pass through this key, so "C:\App\" and "c:\app" come out equal.
    return PathKey(WithoutTrailingSeparators(env.FullPath(path)));
  };
  return key(named) == key(install_folder) ? InstallScope::kUser : InstallScope::kMachine;
}
