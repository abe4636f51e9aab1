#include "config/app_list.h"

#include "config/ini_utils.h"
#include "platform/errors.h"
#include "sys/path_utils.h"

namespace {

void LoadAppItem(const IniFile& ini, AppItem& item) {
  item.Info.Arc = IniString(ini, "data", "arc");
  item.Info.Dest = IniString(ini, "data", "dest");
  item.Info.PGroup = IniString(ini, "data", "pgroup");
  // Optional: without these keys the entry is what it always was.
  item.Details.Version = ini.ReadString("data", "version", "");
  item.Details.Publisher = ini.ReadString("data", "publisher", "");
  item.Details.Url = ini.ReadString("data", "url", "");
  item.Details.Icon = ini.ReadString("data", "icon", "");
  item.LinkCount = IniInt(ini, "links", "count");
  item.LinkTargets.clear();
  item.LinkNames.clear();
  for (int32_t n = 1; n <= item.LinkCount; ++n) {
    item.LinkTargets.push_back(IniString(ini, "links", "data" + std::to_string(n)));
    item.LinkNames.push_back(IniString(ini, "links", "name" + std::to_string(n)));
  }
}

}  // namespace

void LoadAppList(const StringList& names, AppList& apps, const std::string& program_dir) {
  if (names.size() > static_cast<size_t>(AppList::kCapacity)) {
    throw Exception("Too many applications: [general] apps names " +
                    std::to_string(names.size()) + ", at most " +
                    std::to_string(AppList::kCapacity) + " are allowed");
  }
  apps.Count = static_cast<int32_t>(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    IniFile ini(JoinPath(program_dir, names[i]) + ".ini");
    LoadAppItem(ini, apps.Items[i]);
  }
}
