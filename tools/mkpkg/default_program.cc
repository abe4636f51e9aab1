#include "tools/mkpkg/default_program.h"

#include "platform/env.h"
#include "platform/errors.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// path without its last component and the separator before it; a root
// stays itself.
std::string Parent(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && IsSeparator(path[end - 1])) --end;
  if (end == 1 && IsSeparator(path[0])) return path.substr(0, 1);
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  while (end > 1 && IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

char SeparatorOf(const std::string& path) {
  return path.find('\\') != std::string::npos && path.find('/') == std::string::npos ? '\\' : '/';
}

std::string Join(const std::string& dir, const std::string& name, char separator) {
  if (dir.empty()) return name;
  return IsSeparator(dir.back()) ? dir + name : dir + separator + name;
}

}  // namespace

std::string DefaultProgramBeside(const std::string& mkpkg_path) {
  return Join(Parent(mkpkg_path), kDefaultProgramName, SeparatorOf(mkpkg_path));
}

std::string DefaultProgramInBuildTree(const std::string& mkpkg_path) {
  const char separator = SeparatorOf(mkpkg_path);
  // mkpkg in build/<target>/bin/: up to build/, then into release/.
  const std::string build = Parent(Parent(Parent(mkpkg_path)));
  return Join(Join(build, "release", separator), kDefaultProgramName, separator);
}

std::string FindDefaultProgram(const std::string& mkpkg_path) {
  const std::string beside = DefaultProgramBeside(mkpkg_path);
  const std::string in_tree = DefaultProgramInBuildTree(mkpkg_path);
  for (const std::string& path : {beside, in_tree}) {
    if (Env::Default().FileExists(path)) return path;
  }
  throw Exception("none given and " + std::string(kDefaultProgramName) + " not found (looked for " +
                  beside + " and " + in_tree +
                  "); build it with scripts/build-release.sh or give --setup PATH");
}
