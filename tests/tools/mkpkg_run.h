// Runs mkpkg's verbs in-process for the tools' tests, and spells test paths
// for the file system the tests run on.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/mkpkg/commands.h"

struct MkpkgResult {
  int status;
  std::string out;
  std::string err;
};

inline MkpkgResult Mkpkg(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunMkpkg(args, out, err);
  return {status, out.str(), err.str()};
}

// name with its '\' separators as the test's file system writes them.
inline std::string Native(std::string name) {
#ifndef _WIN32
  for (char& c : name) c = c == '\\' ? '/' : c;
#endif
  return name;
}
