// Installing an older version over a newer one: when the application's
// entry (the machine's or the current user's, those an installation of
// this scope replaces) and the medium both give a version and the medium's
// is lower (sys/version_order.h), the wizard asks before page 2, and
// /quiet and /passive end with kExitNewerInstalled, nothing written,
// unless /allowdowngrade is given. Without a version on either side
// nothing is asked.
#pragma once

#include <string>

#include "app/run_mode.h"
#include "app/run_trace.h"
#include "config/app_list.h"

// The installed version of item's application that is newer than the
// medium's (item.Details.Version); "" when there is none.
std::string NewerVersionInstalled(const AppItem& item);

// The wizard's question: names the application and both versions.
std::string DowngradeQuestion(const AppItem& item, const std::string& installed);

// For /quiet and /passive, before anything is written: kExitNewerInstalled
// when a newer version is installed and options do not allow a downgrade
// (the trace says why), else 0 (the trace says when a downgrade goes on).
int RefuseUnattendedDowngrade(const RunOptions& options, const AppItem& item, RunTrace& trace);
