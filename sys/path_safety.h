// Checks that keep names from outside (archive names, program groups,
// shortcut names, install-log entries) inside the folder they are meant for.
// Both '\' and '/' count as separators, as they do for Windows.
#pragma once

#include <string>

#include "sys/string_list.h"

// Why name is not a plain relative path that stays below the folder it is
// joined to, or "" when it is one. Refused: an empty name, an empty
// component (a leading, doubled or trailing separator, so also "\x" and
// "\\server\share"), a "." or ".." component or any other component of only
// dots and blanks (Windows drops trailing dots and blanks, so "..." and ". "
// at the end name the folder they sit in), any ':' (a drive such as "C:" or
// an alternate data stream), any control character (NUL included), and a
// component Windows cannot hold as a name (UnholdableNameReason of
// platform/names.h: < > " | ? * or a reserved device name such as "nul.txt").
std::string UnsafeRelativePathReason(const std::string& name);

inline bool IsSafeRelativePath(const std::string& name) {
  return UnsafeRelativePathReason(name).empty();
}

// UnholdableNameReason (platform/names.h) of the first name in path, a
// full or relative path, that Windows cannot hold; "" when there is none.
std::string UnholdablePathReason(const std::string& path);

// What makes the names of one archive impossible on Windows together, or ""
// when nothing does: two names of one file (they differ only in ASCII
// letter case or in blanks and dots at the end of a name: "Readme.txt" and
// "README.TXT", "a.txt" and "a.txt."), or a file whose name another needs
// as a folder ("Docs" and "docs\x.txt"). The text names both, cut to a
// length fit for a message. The same name twice ('/' against '\' aside)
// is no clash: each installs in turn, the later over the earlier.
// Sorts an index of the names, four bytes a name; the names are not copied.
std::string NameClashReason(const StringList& names);

// True when path lies below folder: it begins with folder (ASCII case
// ignored, a trailing separator of folder optional) followed by a separator
// and a safe relative path. The folder itself is not inside itself.
bool IsPathInside(const std::string& path, const std::string& folder);

// True when path names the root of a volume, not a folder on it: a drive
// ("C:" or "C:\" ), a share ("\\server\share", also "\\server" alone), the
// same through the "\\?\" or "\\.\" prefixes ("\\?\UNC\server\share" too),
// or separators only (POSIX "/"). Trailing separators do not count.
bool IsVolumeRoot(const std::string& path);
