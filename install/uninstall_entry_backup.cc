/*
 * Takes a snapshot of one uninstall entry and later brings the registry back to it. The backup
 * must be taken before the installation writes the entry, and it carries its scope along, so that
 * the restore reaches the same root without being told again. Its existed flag decides between the
 * two ways back: deleting the key or rewriting its values.
 */
#include "install/uninstall_entry_backup.h"

#include "install/uninstall_entry.h"
#include "platform/errors.h"
#include "platform/names.h"

namespace {

bool OpenEntry(Registry& registry, const std::string& group, bool create) {
  return OpenUninstallKey(registry, create) && registry.OpenKey(group, create);
}

}  // namespace

UninstallEntryBackup BackUpUninstallEntry(const std::string& group, InstallScope scope) {
  UninstallEntryBackup backup;
  backup.scope = scope;
  Registry registry(UninstallRoot(scope), RegistryAccess::kRead);
  if (!OpenEntry(registry, group, false)) return backup;
  // Set before the values are read, so an entry without values is restored as an empty key and not
  // deleted.
  backup.existed = true;
  std::vector<std::string> names;
  if (!registry.ListValues(&names)) {
    Throw<ERegistryException>("Failed to read the values of the uninstall entry '" + group + "'");
  }
  for (const std::string& name : names) {
    RegistryValue value;
    if (!registry.ReadValue(name, &value)) {
      Throw<ERegistryException>("Failed to get data for '" + name + "'");
    }
    backup.values.emplace_back(name, value);
  }
  return backup;
}

void RestoreUninstallEntry(const std::string& group, const UninstallEntryBackup& backup) {
  if (!backup.existed) {
    DeleteUninstallEntry(group, false, backup.scope);
    // DeleteUninstallEntry reports no failure, so looking for the key again is how one that stayed
    // is noticed.
    if (UninstallEntryExists(group, backup.scope)) {
      Throw<ERegistryException>("Failed to delete the uninstall entry '" + group + "'");
    }
    return;
  }
  Registry registry(UninstallRoot(backup.scope), RegistryAccess::kAll);
  // Creates the key where needed, since it may have gone since the backup.
  if (!OpenEntry(registry, group, true)) {
    Throw<ERegistryException>("Failed to open the uninstall entry '" + group + "'");
  }
  std::vector<std::string> now;
  registry.ListValues(&now);
  for (const std::string& name : now) {
    bool remembered = false;
    // Registry value names ignore case: with "Publisher" remembered, a present "publisher" is the
    // same value, which stays here and gets its old data below.
    for (const auto& kept : backup.values) remembered = remembered || EqualsIgnoringAsciiCase(kept.first, name);
    if (!remembered && !registry.DeleteValue(name)) {
      Throw<ERegistryException>("Failed to delete value '" + name + "'");
    }
  }
  for (const auto& [name, value] : backup.values) registry.WriteValue(name, value);
}
