#include "config/app_list.h"

#include "config/ini_utils.h"
#include "platform/errors.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"

namespace {

int32_t ReadLinkCount(const IniFile& ini) {
  int32_t count = IniInt(ini, "links", "count");
  // Two keys are read per shortcut on the window's thread; a forged count
  // would hold the wizard for hours, so it is refused before the first read.
  if (count > AppItem::kMaxLinks) {
    Throw<Exception>("Too many shortcuts: [links] count=" + std::to_string(count) + ", at most " +
                     std::to_string(AppItem::kMaxLinks) + " are allowed");
  }
  return count;
}

// The license lies on the medium and the program in the destination: a name
// that leaves either folder is refused before anything is shown or started.
void RefuseUnsafePath(const std::string& name, const char* key, const std::string& value) {
  if (value.empty()) return;
  const std::string reason = UnsafeRelativePathReason(value);
  if (reason.empty()) return;
  Throw<Exception>(name + ".ini: [data] " + key + ": unsafe path \"" + value + "\" (" + reason +
                   ")");
}

bool ReadLinkDesktop(const IniFile& ini, int32_t n) {
  const std::string key = kLinkDesktopKey + std::to_string(n);
  const std::string value = ini.ReadString("links", key, "");
  if (value.empty() || value == "0") return false;
  if (value == "1") return true;
  Throw<Exception>("[links] " + key + "=" + value + kLinkDesktopValues);
}

void LoadAppItem(const IniFile& ini, AppItem& item) {
  item.Info.Arc = IniString(ini, "data", "arc");
  item.Info.Dest = IniString(ini, "data", "dest");
  item.Info.PGroup = IniString(ini, "data", "pgroup");
  // Optional: without these keys the entry is what it always was.
  for (const AppDetailKey& k : kAppDetailKeys) item.Details.*k.field = ini.ReadString("data", k.key, "");
  item.Record.Size = ini.ReadString("data", kArchiveSizeKey, "");
  item.Record.Crc = ini.ReadString("data", kArchiveCrcKey, "");
  item.License = ini.ReadString("data", kLicenseKey, "");
  item.Run = ini.ReadString("data", kRunKey, "");
  item.LinkCount = ReadLinkCount(ini);
  item.LinkTargets.clear();
  item.LinkNames.clear();
  item.LinkDesktop.clear();
  for (int32_t n = 1; n <= item.LinkCount; ++n) {
    item.LinkTargets.push_back(IniString(ini, "links", "data" + std::to_string(n)));
    item.LinkNames.push_back(IniString(ini, "links", "name" + std::to_string(n)));
    item.LinkDesktop.push_back(ReadLinkDesktop(ini, n));
  }
}

}  // namespace

void LoadAppList(const StringList& names, AppList& apps, const std::string& program_dir) {
  if (names.size() > static_cast<size_t>(AppList::kCapacity)) {
    Throw<Exception>("Too many applications: [general] apps names " + std::to_string(names.size()) +
                     ", at most " + std::to_string(AppList::kCapacity) + " are allowed");
  }
  apps.Count = static_cast<int32_t>(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    IniFile ini(JoinPath(program_dir, names[i]) + ".ini");
    LoadAppItem(ini, apps.Items[i]);
    RefuseUnsafePath(names[i], kLicenseKey, apps.Items[i].License);
    RefuseUnsafePath(names[i], kRunKey, apps.Items[i].Run);
  }
}
