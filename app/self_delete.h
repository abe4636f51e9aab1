// Letting the uninstaller's own file go once it has stopped running: a
// running program cannot delete itself, so Windows is asked to do it at its
// next start.
#pragma once

#include <string>

#include "config/install_scope.h"

// Appends to the file at wininit_path (created empty when missing; its
// earlier bytes stay) the three lines CR LF, "[rename]" CR LF and
// "NUL=" + short_path CR LF. A fresh "[rename]" header is written every time.
// Raises EFOpenError, EFCreateError or EWriteError when the file cannot be
// opened, created or written.
void AppendSelfDeleteEntry(const std::string& wininit_path, const std::string& short_path);

// The short (8.3) form of path, or path unchanged when the system has none.
// Paths of 1024 bytes or more are returned unchanged.
std::string GetShortPath(const std::string& path);

// Schedules the running program's file for deletion at the next start of
// Windows. Per user (scope kUser, no administrator rights): the file and
// after it the program's folder go to UserNextStart (install/
// user_next_start.h), run at the user's next logon; nothing of the machine
// is written. Per machine: registers the file, and after it the program's folder (removed
// then only if empty), with the system's list of deletions at reboot (a
// failure of that registration is passed over), then appends the entry
// above to wininit.ini in the Windows directory, which Windows NT does not
// read. A wininit.ini that cannot be written raises as above, after the
// registration has been made. Windows only.
void ScheduleSelfDelete(InstallScope scope);
