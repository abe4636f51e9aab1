#include "install/uninstall_entry.h"

#include <ctime>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "sys/path_utils.h"

namespace {

const char* const kUninstallPath[] = {"Software", "Microsoft", "Windows", "CurrentVersion",
                                      "Uninstall"};

// An earlier entry's values go first, so the entry shows this
// installation's values only (one that no longer names a version or a
// publisher shows none). A key that cannot be listed has none to remove.
void RemoveEveryValue(Registry& registry) {
  std::vector<std::string> names;
  if (!registry.ListValues(&names)) return;
  for (const std::string& name : names) {
    if (!registry.DeleteValue(name)) {
      Throw<ERegistryException>("Failed to delete value '" + name + "'");
    }
  }
}

}  // namespace

bool OpenUninstallKey(Registry& registry, bool create) {
  for (const char* name : kUninstallPath) {
    if (!registry.OpenKey(name, create)) return false;
  }
  return true;
}

bool UninstallEntryExists(const std::string& group, InstallScope scope) {
  Registry registry(UninstallRoot(scope), RegistryAccess::kRead);
  return OpenUninstallKey(registry, false) && registry.OpenKey(group, false);
}

void DeleteUninstallEntry(const std::string& group, bool create_path, InstallScope scope) {
  Registry registry(UninstallRoot(scope), RegistryAccess::kAll);
  if (OpenUninstallKey(registry, create_path)) registry.DeleteKey(group);
}

uint32_t EstimatedSizeKiB(int64_t bytes) {
  if (bytes <= 0) return 0;
  const int64_t kib = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
  return kib > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(kib);
}

std::string TodayAsInstallDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // Digits by hand: a printf here would pull the whole formatter into the
  // program.
  const int parts[][2] = {{local.tm_year + 1900, 4}, {local.tm_mon + 1, 2}, {local.tm_mday, 2}};
  std::string text;
  for (const auto& [value, width] : parts) {
    std::string digits = std::to_string(value);
    text += std::string(digits.size() < static_cast<size_t>(width) ? width - digits.size() : 0, '0');
    text += digits;
  }
  return text;
}

void WriteUninstallEntry(const AppItem& item, const UninstallEntryFacts& facts) {
  Registry registry(UninstallRoot(item.Scope), RegistryAccess::kAll);
  OpenUninstallKey(registry, true);
  // A key that cannot be opened makes the first write fail and say so.
  registry.OpenKey(item.Info.PGroup, true);
  RemoveEveryValue(registry);
  const std::string quoted = "\"" + facts.uninstaller + "\"";
  const std::string location = ExtractFilePath(facts.uninstaller);
  registry.WriteString("DisplayName", item.Info.PGroup);
  // Quoted, so that Windows cannot take a path with blanks for a shorter
  // program followed by arguments.
  registry.WriteString("UninstallString", quoted);
  registry.WriteString("QuietUninstallString", quoted + " /quiet");
  registry.WriteString("InstallLocation", location);
  registry.WriteString("DisplayIcon", item.Details.Icon.empty()
                                          ? facts.uninstaller
                                          : JoinPath(location, item.Details.Icon));
  registry.WriteInteger("EstimatedSize", EstimatedSizeKiB(facts.installed_bytes));
  registry.WriteString("InstallDate", facts.install_date);
  registry.WriteInteger("NoModify", 1);
  registry.WriteInteger("NoRepair", 1);
  const std::pair<const char*, const std::string*> optional[] = {
      {"DisplayVersion", &item.Details.Version},
      {"Publisher", &item.Details.Publisher},
      {"URLInfoAbout", &item.Details.Url},
  };
  for (const auto& [name, text] : optional) {
    if (!text->empty()) registry.WriteString(name, *text);
  }
}
