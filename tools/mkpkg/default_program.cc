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

std::string DefaultProgramBeside(const std::string& mkpkg_path, const std::string& name) {
  return Join(Parent(mkpkg_path), name, SeparatorOf(mkpkg_path));
}

std::string DefaultProgramInShare(const std::string& mkpkg_path, const std::string& name) {
  const char separator = SeparatorOf(mkpkg_path);
  // mkpkg in PREFIX/bin/: the programs in PREFIX/share/setup-tools/.
  const std::string share = Join(Parent(Parent(mkpkg_path)), "share", separator);
  return Join(Join(share, kDefaultProgramFolder, separator), name, separator);
}

std::string DefaultProgramInBuildTree(const std::string& mkpkg_path, const std::string& name) {
  const char separator = SeparatorOf(mkpkg_path);
  // mkpkg in build/<target>/bin/: up to build/, then into release/.
  const std::string build = Parent(Parent(Parent(mkpkg_path)));
  return Join(Join(build, "release", separator), name, separator);
}

std::string FindDefaultProgram(const std::string& mkpkg_path, const std::string& name) {
  const std::string places[] = {DefaultProgramBeside(mkpkg_path, name),
                                DefaultProgramInShare(mkpkg_path, name),
                                DefaultProgramInBuildTree(mkpkg_path, name)};
  for (const std::string& path : places) {
    if (Env::Default().FileExists(path)) return path;
  }
  throw Exception("none given and " + name + " not found (looked for " + places[0] + ", " +
                  places[1] + " and " + places[2] +
                  "); give --setup PATH, or build it with scripts/build-release.sh");
}
