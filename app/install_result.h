// How an installation ended, told by what it left on the machine: the exit
// status and the lines for the trace. Cancel does not decide the status by
// itself: a stop request that reaches the installer after its last reading
// of the flag leaves the application installed, and the status says so.
#pragma once

#include <string>
#include <vector>

#include "install/installer.h"

struct InstallResult {
  // kExitSuccess, kExitRestartNeeded, kExitCancelled or kExitFailed
  int status;
  std::vector<std::string> trace;  // what the trace says about the end
};

// installer has reported 100; cancel_requested tells whether the user asked
// it to stop. The trace begins with the installer's notices (what became of
// an earlier installation), then says how it ended.
InstallResult ResultOfInstallation(const Installer& installer, bool cancel_requested);
