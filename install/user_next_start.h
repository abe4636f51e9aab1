// The next start of a per-user installation: what running programs hold is
// deleted or moved at the user's next logon, without administrator rights
// and without touching anything of the machine (neither its list of pending
// file renames nor wininit.ini, which only an administrator may write).
//
// Each request becomes one value of the current user's RunOnce key
// (HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\RunOnce),
// which Windows runs once, and deletes, when the user next logs on. The
// value is named kUserNextStartPrefix and a six-digit number, one more than
// the highest such value there, so that listing the values in the order
// they were made (Windows) or by name (Wine's registry) both give the order
// of the requests: a folder's deletion comes after its files'. Its data is a
// command line of the system's command interpreter:
//   cmd.exe /c del /f /q "PATH"           a file
//   cmd.exe /c rmdir "PATH"               a folder, which goes only if empty
//   cmd.exe /c move /y "FROM" "TO"        a replacement
// Whether PATH is a folder is decided when the request is made. A path with
// a '%' is refused (the request returns false): the command interpreter
// would expand it as a variable, even inside quotes.
//
// Wine runs no RunOnce value of the current user, neither when its session
// starts nor on wineboot -r (its wineboot runs only the machine's RunOnce);
// the end-to-end test plays the logon by running each value as Windows
// does (tests/e2e/lib.sh, user_logon).
#pragma once

#include <string>

#include "install/next_start.h"

inline constexpr char kUserNextStartPrefix[] = "Setup next start ";

NextStart& UserNextStart();
