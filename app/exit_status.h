// The program's exit statuses, as deployment tools and package managers read
// them from installers: the same numbers for setup and for removal.
#pragma once

enum ExitStatus : int {
  kExitSuccess = 0,
  // Done, but files in use wait for the next start of Windows to be
  // deleted or replaced. /norestart does not change it: the program never
  // restarts Windows itself, this only says a restart is due.
  kExitRestartNeeded = 3010,
  kExitCancelled = 1602,  // the user cancelled, or answered No
  kExitFailed = 1603,     // the work failed; the message went to the box or the trace
  // A newer version of the application is installed, and /quiet or
  // /passive came without /allowdowngrade: nothing was written.
  kExitNewerInstalled = 1638,
  kExitBadUsage = 1639,   // the command line cannot be accepted
};
