// Windows-style paths on a POSIX file system: every backslash is a folder
// separator.
#pragma once

#include <string>

inline std::string NativePath(const std::string& path) {
  std::string out = path;
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}
