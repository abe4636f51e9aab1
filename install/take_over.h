// One installation per application: what a new installation does with the
// earlier ones that the application's entries name (installed_entry.h),
// decided before anything is written.
//
// An earlier installation in another folder than the new destination is
// taken over: once the new files are in place, the files and shortcuts its
// own install.log lists (in its folder and the group's folder only) and
// its install.log and uninstall.exe are moved aside through the rollback
// journal, and after success its folders left empty go. An installation
// for the machine also replaces the current user's entry of the
// application, which goes (its values kept, so a failure puts it back). An
// installation for the current user alone is refused where the machine
// has the application: the machine's entry would stay beside the user's,
// and a user cannot remove it.
#pragma once

#include <string>
#include <vector>

#include "config/install_scope.h"
#include "install/installed_entry.h"
#include "sys/string_list.h"

struct TakeOverPlan {
  StringList folders;            // earlier installations' folders, other than dest
  bool user_entry_goes = false;  // the current user's entry gives way to the machine's
};

// The plan for installing group into dest for scope, given the entries
// found. Folders are compared in full form (ASCII case, separators and a
// trailing separator aside); one named by two entries comes once. Raises
// Exception naming the application and the machine's folder when scope is
// kUser and the machine has an entry.
TakeOverPlan PlanTakeOver(const std::vector<InstalledEntry>& entries, InstallScope scope,
                          const std::string& dest, const std::string& group);

// The outermost symbolic link or junction (Env::IsLink) on the way from
// its volume's root to folder, folder itself included; "" when there is
// none.
// An earlier folder reached through one is left alone: the current user's
// entry, which anyone running as that user may change, could otherwise
// lead an installation for the machine into a folder of others.
std::string LinkOnTheWayTo(const std::string& folder);

// The newest version among the entries that an installation for scope
// replaces, when it is newer than medium_version (sys/version_order.h);
// "" when none is, or when the medium or those entries give no version.
std::string NewerInstalledVersion(const std::vector<InstalledEntry>& entries, InstallScope scope,
                                  const std::string& medium_version);
