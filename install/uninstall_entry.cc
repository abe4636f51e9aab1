#include "install/uninstall_entry.h"

namespace {

const char* const kUninstallPath[] = {"Software", "Microsoft", "Windows", "CurrentVersion",
                                      "Uninstall"};

}  // namespace

bool OpenUninstallKey(Registry& registry, bool create) {
  for (const char* name : kUninstallPath) {
    if (!registry.OpenKey(name, create)) return false;
  }
  return true;
}

bool UninstallEntryExists(const std::string& group) {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kRead);
  return OpenUninstallKey(registry, false) && registry.OpenKey(group, false);
}

void DeleteUninstallEntry(const std::string& group, bool create_path) {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
  if (OpenUninstallKey(registry, create_path)) registry.DeleteKey(group);
}
