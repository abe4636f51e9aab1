#include "app/downgrade.h"

#include "app/exit_status.h"
#include "install/installed_entry.h"
#include "install/take_over.h"

namespace {

std::string Versions(const AppItem& item, const std::string& installed) {
  return item.Info.PGroup + " " + installed + " is installed; this medium holds the older " +
         item.Details.Version;
}

}  // namespace

std::string NewerVersionInstalled(const AppItem& item) {
  return NewerInstalledVersion(FindInstalledEntries(item.Info.PGroup), item.Scope,
                               item.Details.Version);
}

std::string DowngradeQuestion(const AppItem& item, const std::string& installed) {
  return Versions(item, installed) + ".\n\nInstall the older version in its place?";
}

int RefuseUnattendedDowngrade(const RunOptions& options, const AppItem& item, RunTrace& trace) {
  const std::string installed = NewerVersionInstalled(item);
  if (installed.empty()) return 0;
  if (options.allow_downgrade) {
    trace.Line("Downgrade: " + Versions(item, installed) + "; /allowdowngrade lets it go on.");
    return 0;
  }
  trace.Line("Not installed: " + Versions(item, installed) +
             "; /allowdowngrade installs it all the same.");
  return kExitNewerInstalled;
}
