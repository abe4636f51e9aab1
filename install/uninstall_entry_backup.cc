#include "install/uninstall_entry_backup.h"

#include "install/uninstall_entry.h"
#include "platform/errors.h"

namespace {

bool OpenEntry(Registry& registry, const std::string& group, bool create) {
  return OpenUninstallKey(registry, create) && registry.OpenKey(group, create);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

UninstallEntryBackup BackUpUninstallEntry(const std::string& group) {
  UninstallEntryBackup backup;
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kRead);
  if (!OpenEntry(registry, group, false)) return backup;
  backup.existed = true;
  std::vector<std::string> names;
  if (!registry.ListValues(&names)) {
    throw ERegistryException("Failed to read the values of the uninstall entry '" + group + "'");
  }
  for (const std::string& name : names) {
    RegistryValue value;
    if (!registry.ReadValue(name, &value)) {
      throw ERegistryException("Failed to get data for '" + name + "'");
    }
    backup.values.emplace_back(name, value);
  }
  return backup;
}

void RestoreUninstallEntry(const std::string& group, const UninstallEntryBackup& backup) {
  if (!backup.existed) {
    DeleteUninstallEntry(group, false);
    if (UninstallEntryExists(group)) {
      throw ERegistryException("Failed to delete the uninstall entry '" + group + "'");
    }
    return;
  }
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
  if (!OpenEntry(registry, group, true)) {
    throw ERegistryException("Failed to open the uninstall entry '" + group + "'");
  }
  std::vector<std::string> now;
  registry.ListValues(&now);
  for (const std::string& name : now) {
    bool remembered = false;
    for (const auto& kept : backup.values) remembered = remembered || SameName(kept.first, name);
    if (!remembered && !registry.DeleteValue(name)) {
      throw ERegistryException("Failed to delete value '" + name + "'");
    }
  }
  for (const auto& [name, value] : backup.values) registry.WriteValue(name, value);
}
