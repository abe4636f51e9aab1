// POSIX side of host_files.h.
#include <sys/stat.h>

#include "platform/host_files.h"
#include "platform/posix/native_path.h"

std::string HostSpelling(const std::string& path) { return NativePath(path); }

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(NativePath(a).c_str(), &sa) != 0 || ::stat(NativePath(b).c_str(), &sb) != 0) {
    return false;
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
