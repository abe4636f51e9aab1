#include "sys/path_utils.h"

#include "platform/env.h"

void AddBackslash(std::string& s) {
  if (s.empty() || s.back() != '\\') s += '\\';
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  std::string joined = dir;
  AddBackslash(joined);
  return joined + name;
}

std::string ExtractFilePath(const std::string& path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string ExtractFileName(const std::string& path) {
  return path.substr(ExtractFilePath(path).size());
}

std::string GetExeDir() {
  std::string exe = Env::Default().ExePath();
#ifndef _WIN32
  // Native builds report a POSIX path; its folder ends at the last slash.
  size_t slash = exe.find_last_of('/');
  if (slash != std::string::npos && ExtractFilePath(exe).size() <= slash) {
    return exe.substr(0, slash + 1);
  }
#endif
  std::string dir = ExtractFilePath(exe);
  AddBackslash(dir);
  return dir;
}
