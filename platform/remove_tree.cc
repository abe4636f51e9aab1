#include <vector>

#include "platform/env.h"
#include "platform/names.h"

namespace {

std::string Child(const std::string& dir, const std::string& name) {
  const char last = dir.empty() ? '\\' : dir.back();
  return last == '\\' || last == '/' ? dir + name : dir + '\\' + name;
}

// A file, or a link of either kind: the entry itself goes, never what a
// link points to. A read-only file loses its mark first.
bool RemoveEntry(Env& env, const std::string& path) {
  if (env.RemoveFile(path) || env.RemoveFolder(path)) return true;
  // Never for a link: the mark would be changed on its target.
  return !env.IsLink(path) && env.SetReadOnly(path, false) && env.RemoveFile(path);
}

}  // namespace

bool RemoveTree(const std::string& dir) {
  Env& env = Env::Default();
  const std::string folder = WithoutTrailingSeparators(dir);
  if (folder.empty()) return false;
  // Looked at right before going in, so a link put in a folder's place
  // after the listing is removed, not walked.
  if (env.IsLink(folder)) return RemoveEntry(env, folder);
  if (!env.DirectoryExists(folder)) return !env.FileExists(folder);
  std::vector<DirEntry> entries;
  env.ListDirectory(folder, &entries);
  for (const DirEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = Child(folder, entry.name);
    if (entry.is_directory && !entry.is_link) {
      RemoveTree(path);
    } else {
      RemoveEntry(env, path);
    }
  }
  return env.RemoveFolder(folder);
}
