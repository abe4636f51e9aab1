// Building and taking apart Windows paths as texts: the backslash separates
// folders, a colon ends a drive. Nothing here touches the file system except
// GetExeDir, which asks where the program runs from.
#pragma once

#include <string>

// Appends a backslash unless s already ends in one; "" becomes "\".
void AddBackslash(std::string& s);

// dir and name with exactly one backslash added when dir lacks one; an empty
// dir gives name unchanged. Nothing else is normalised.
std::string JoinPath(const std::string& dir, const std::string& name);

// Everything up to and including the last backslash or colon; "" if none.
std::string ExtractFilePath(const std::string& path);
// The rest after ExtractFilePath.
std::string ExtractFileName(const std::string& path);

// The running program's folder, with a trailing backslash.
std::string GetExeDir();
