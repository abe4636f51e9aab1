// Checks that keep names from outside (archive names, program groups,
// shortcut names, install-log entries) inside the folder they are meant for.
// Both '\' and '/' count as separators, as they do for Windows.
#pragma once

#include <string>

// Why name is not a plain relative path that stays below the folder it is
// joined to, or "" when it is one. Refused: an empty name, an empty
// component (a leading, doubled or trailing separator, so also "\x" and
// "\\server\share"), a "." or ".." component or any other component of only
// dots and blanks (Windows drops trailing dots and blanks, so "..." and ". "
// at the end name the folder they sit in), any ':' (a drive such as "C:" or
// an alternate data stream), and any control character (NUL included).
std::string UnsafeRelativePathReason(const std::string& name);

inline bool IsSafeRelativePath(const std::string& name) {
  return UnsafeRelativePathReason(name).empty();
}

// True when path lies below folder: it begins with folder (ASCII case
// ignored, a trailing separator of folder optional) followed by a separator
// and a safe relative path. The folder itself is not inside itself.
bool IsPathInside(const std::string& path, const std::string& folder);

// True when path names the root of a volume, not a folder on it: a drive
// ("C:" or "C:\" ), a share ("\\server\share", also "\\server" alone), the
// same through the "\\?\" or "\\.\" prefixes ("\\?\UNC\server\share" too),
// or separators only (POSIX "/"). Trailing separators do not count.
bool IsVolumeRoot(const std::string& path);
