// Where the chosen application goes: its scope from setup.ini and the
// destination folder the wizard shows and the installer gets.
#pragma once

#include <string>

#include "config/app_list.h"

// Sets item.Scope to scope and item.Info.Dest to the destination: dir when
// given (/dir=PATH, taken as it is); else, per user, the application's
// relative dest joined to the user's programs folder (UserProgramsFolder);
// else, per machine, dest as it is. Raises Exception, naming "<app>.ini" and
// the key, when a per-user dest is not a plain relative name
// (DestinationProblem), and when the user's programs folder is not known.
// A per-machine relative dest is left to the installer, which refuses it.
void SetScopeAndDestination(InstallScope scope, const std::string& app, const std::string& dir,
                            AppItem& item);
