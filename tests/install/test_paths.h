// Paths below a test folder, built the way the program builds them (with
// backslashes, which the POSIX side maps to slashes).
#pragma once

#include <string>

#include "sys/path_utils.h"
#include "test_dir.h"

// The test folder without its trailing separator.
inline std::string Base(const TestDir& dir) {
  const std::string& path = dir.path();
  return path.substr(0, path.size() - 1);
}

inline std::string InDir(const TestDir& dir, const std::string& name) {
  return JoinPath(Base(dir), name);
}
