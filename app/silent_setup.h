// Setup and removal without the wizard: what /quiet runs in place of the
// window, and what the window runs for /passive before it shows progress.
// Nothing here asks a question or shows anything; the trace (/log) gets the
// steps and any failure message, the caller gets an exit status.
#pragma once

#include <functional>
#include <string>

#include "app/run_mode.h"
#include "app/run_trace.h"
#include "config/app_list.h"
#include "config/comma_text.h"
#include "platform/errors.h"

// A command-line value the medium cannot serve (an /app it does not offer):
// bad usage, like an unknown switch.
class UsageError : public Exception {
 public:
  using Exception::Exception;
};

// The index in names of the application called wanted, ASCII case ignored;
// the first when wanted is empty. Raises UsageError when names is empty or
// holds no such name.
size_t ChooseApplication(const StringList& names, const std::string& wanted);

// The application that an unattended setup installs: setup.ini and the
// catalogue read from program_dir, the application of options.app chosen,
// its destination replaced by options.dest when that is given. Raises what
// reading the catalogue raises, and UsageError from ChooseApplication.
AppItem UnattendedItem(const RunOptions& options, const std::string& program_dir);

// Installs UnattendedItem on an Installer thread and waits for it. Returns
// kExitSuccess, kExitRestartNeeded (files in use wait for the next start),
// kExitFailed (the installation failed and was undone, or the
// catalogue could not be read) or kExitBadUsage (UsageError).
int RunSilentSetup(const RunOptions& options, const std::string& program_dir, RunTrace& trace);

// Removes the installation that options.log_path records, without asking
// (held files wait for the next start); then runs after_removal (the
// self-deletion of uninstall.exe, told the installation's scope) when given
// and the installation is no longer registered. Returns EndOfRemoval's status, or kExitFailed.
int RunSilentUninstall(const RunOptions& options, RunTrace& trace,
                       const std::function<void(InstallScope)>& after_removal);
