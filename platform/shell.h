// The shell services of the platform. On Windows (platform/win32): the shell
// link object, the system's Windows directory, short (8.3) paths and the
// folder picker. Elsewhere fakes (platform/fake) good enough for native
// tests of the code above them (a shortcut becomes a small text file naming
// its target); the "POSIX:" notes below describe them.
#pragma once

#include <string>

// Which call of shortcut creation failed; kNone on success.
enum class ShellLinkStep { kNone, kCoCreate, kSetPath, kSetIcon, kSetCwd, kQueryInterface, kSave };

// Initialises COM for the calling thread (its result is not looked at, so a
// thread that has COM already goes on) and writes link_file through the
// shell link object: target path, working folder and, when icon is not
// empty, icon index 0 of icon. The link file's name may have at most 1023
// characters after conversion to UTF-16; a longer one fails at kSave. The
// file exists afterwards only if kNone is returned.
// POSIX: writes the lines "target=", "workdir=" and (with an icon) "icon="
// into link_file; kSave when it cannot.
ShellLinkStep WriteShellLink(const std::string& target, const std::string& working_dir,
                             const std::string& icon, const std::string& link_file);

// The system's Windows directory (at most 1023 characters).
// POSIX: the environment variable SETUP_WINDOWS_DIR, or "/tmp".
std::string GetWindowsDir();

// The folder of the current user's per-user programs (the known folder
// FOLDERID_UserProgramFiles, usually <local application data>\Programs),
// which need not exist yet; when the system does not know that folder, the
// user's local application data folder joined with "Programs". "" when
// neither can be found or the ANSI code page cannot hold the name.
// POSIX: the environment variable SETUP_USER_PROGRAMS, or "/tmp/Programs".
std::string UserProgramsFolder();

// The short (8.3) form of path; path unchanged when the system has none or
// it would not fit in 1023 characters. POSIX: path unchanged.
std::string ShortPath(const std::string& path);

// Shows the shell's folder picker owned by the window owner (a window
// handle, may be null), starting at the desktop, title as its instruction
// text (cut to 1023 characters), only file-system folders selectable.
// Returns the chosen folder's path, or "" when cancelled or the item has no
// file-system path. Raises Exception for a folder whose name the ANSI code
// page cannot hold. Initialises COM for the calling thread.
// POSIX: always "".
std::string BrowseForFolder(const std::string& title, void* owner);
