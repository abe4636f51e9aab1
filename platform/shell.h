// The shell services of the platform. On Windows: the shell link object, the
// system's Windows directory, short (8.3) paths and the folder picker. On
// POSIX systems: stand-ins good enough for native tests of the code above
// them (a shortcut becomes a small text file naming its target).
#pragma once

#include <string>

// Which call of shortcut creation failed; kNone on success.
enum class ShellLinkStep { kNone, kCoCreate, kSetPath, kSetIcon, kSetCwd, kQueryInterface, kSave };

// Initialises COM for the calling thread and writes the link file.
ShellLinkStep WriteShellLink(const std::string& target, const std::string& working_dir,
                             const std::string& icon, const std::string& link_file);

std::string WindowsDirectory();

// The short form of path, or path unchanged when the system has none.
std::string ShortPath(const std::string& path);

// Shows the folder picker; "" when cancelled. owner is a window handle.
std::string PickFolder(const std::string& title, void* owner);
