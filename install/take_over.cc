/*
 * Weighs the entries of earlier installations against a new one's scope and destination, and only
 * reports what it finds: nothing here moves, deletes or writes. PlanTakeOver and
 * NewerInstalledVersion each pass once over the entries they are given and keep no state between
 * calls, so neither depends on the other having run. LinkOnTheWayTo looks at a single folder,
 * asking the file system about one part of its path after another.
 */
#include "install/take_over.h"

#include <algorithm>

#include "platform/env.h"
#include "platform/errors.h"
#include "platform/names.h"
#include "sys/path_safety.h"
#include "sys/version_order.h"

namespace {

std::string FolderKey(const std::string& folder) {
  return PathKey(WithoutTrailingSeparators(Env::Default().FullPath(folder)));
}

// Whether an installation for scope replaces (or, for the current user
// alone, must give way to) the installation behind entry.
bool Replaces(InstallScope scope, const InstalledEntry& entry) {
  return scope == InstallScope::kMachine || entry.scope == InstallScope::kUser;
}

}  // namespace

TakeOverPlan PlanTakeOver(const std::vector<InstalledEntry>& entries, InstallScope scope,
                          const std::string& dest, const std::string& group) {
  TakeOverPlan plan;
  // The destination's key is in the list from the start, so an entry in that folder is skipped
  // like a duplicate. With dest C:\App and entries in c:\app\, D:\Old and d:\old, plan.folders
  // ends up with D:\Old alone.
  StringList keys{FolderKey(dest)};
  for (const InstalledEntry& entry : entries) {
    if (scope == InstallScope::kUser && entry.scope == InstallScope::kMachine) {
      Throw<Exception>(group + " is installed for all users of this computer" +
                       (entry.folder.empty() ? "" : " (in " + entry.folder + ")") +
                       ", so it cannot be installed for the current user alone; remove it "
                       "first, or install it for all users");
    }
    if (scope == InstallScope::kMachine && entry.scope == InstallScope::kUser) {
      plan.user_entry_goes = true;
    }
    // This comes after the scope checks, so an entry without a folder still refuses the
    // installation or sets user_entry_goes.
    if (entry.folder.empty()) continue;
    const std::string key = FolderKey(entry.folder);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    plan.folders.push_back(entry.folder);
  }
  return plan;
}

std::string LinkOnTheWayTo(const std::string& folder) {
  Env& env = Env::Default();
  // From the folder up to its volume's root; the outermost link is named.
  std::string outermost;
  for (std::string part = WithoutTrailingSeparators(env.FullPath(folder));
       !part.empty() && !IsVolumeRoot(part);) {
    // IsLink judges only the last part of a path, so each parent needs its own question. A later
    // hit overwrites an earlier one: with links at C:\a and C:\a\b, C:\a is returned.
    if (env.IsLink(part)) outermost = part;
    const size_t cut = part.find_last_of("\\/");
    if (cut == std::string::npos) break;
    part = part.substr(0, cut);
  }
  return outermost;
}

std::string NewerInstalledVersion(const std::vector<InstalledEntry>& entries, InstallScope scope,
                                  const std::string& medium_version) {
  if (medium_version.find_first_not_of(" \t") == std::string::npos) return "";
  std::string newest;
  for (const InstalledEntry& entry : entries) {
    if (!Replaces(scope, entry) || entry.version.find_first_not_of(" \t") == std::string::npos) {
      continue;
    }
    // An equal version is not newer. For medium 1.5 and entries 1.4, 2.0 and 1.6, the first is
    // passed over, 2.0 is kept and 1.6 does not displace it.
    if (CompareVersions(entry.version, medium_version) <= 0) continue;
    if (newest.empty() || CompareVersions(entry.version, newest) > 0) newest = entry.version;
  }
  return newest;
}
