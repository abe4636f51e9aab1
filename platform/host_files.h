// Facts about files on the machine a tool runs on, for the publisher's
// tools: how the host spells a path, and whether two paths are one file.
#pragma once

#include <string>

// path as the host's own tools print it: on POSIX every '\' becomes '/';
// on Windows the path is unchanged.
std::string HostSpelling(const std::string& path);

// Whether a and b both exist and are the same file or folder, however they
// are spelled and through whatever links (POSIX: the same device and inode;
// Windows: the same volume and file index). False when either is missing.
bool SameFile(const std::string& a, const std::string& b);
