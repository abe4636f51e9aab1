// Starting the installed application when the user leaves the wizard with
// its run box checked.
#pragma once

#include <string>

// Starts the program at path (a file of the installation, in the ANSI code
// page) with folder as its working folder, and returns without waiting for
// it.
//
// Setup runs as an administrator, and the application should not: started
// from an elevated process it would run elevated too, writing its settings
// where the user's own programs cannot reach them. So an elevated setup
// asks the desktop's shell (the program that runs the user's desktop, with
// the user's own rights) to start the program: the shell's window list
// gives the desktop's view, whose scripting object carries ShellExecute.
// Where there is no such shell (no desktop session, a shell that does not
// offer these objects), or setup is not elevated, the program is started
// directly, with setup's own rights. Wine's desktop offers them too.
//
// Returns true when the desktop's shell took the program over, false when
// setup started it itself. Raises Exception "Cannot start <path>: <reason>"
// when the file is missing or the direct start fails. A failure inside the
// shell, which starts the program on its own, is reported by the shell.
bool StartInstalledProgram(const std::string& path, const std::string& folder);
