#include "platform/tree_delete.h"

#include <vector>

#include "platform/env.h"

namespace {

std::string Child(const std::string& dir, const std::string& name) {
  const char last = dir.empty() ? '\\' : dir.back();
  return last == '\\' || last == '/' ? dir + name : dir + "\\" + name;
}

// The parent's listing tells whether name is a link, without following it.
bool IsLinkIn(const std::string& parent, const std::string& name) {
  std::vector<DirEntry> entries;
  Env::Default().ListDirectory(parent, &entries);
  for (const DirEntry& e : entries) {
    if (e.name == name) return e.is_link;
  }
  return false;
}

void DeleteContents(const std::string& dir) {
  Env& env = Env::Default();
  std::vector<DirEntry> entries;
  if (!env.ListDirectory(dir, &entries)) return;
  for (const DirEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = Child(dir, entry.name);
    if (entry.is_link) {
      // A file link goes as a file; a junction or a folder link as a folder
      // (which removes the link, not what it points to).
      if (!env.RemoveFile(path)) env.RemoveFolder(path);
    } else if (entry.is_directory) {
      DeleteContents(path);
      env.RemoveFolder(path);
    } else {
      env.RemoveFile(path);
    }
  }
}

std::string WithoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir;
}

}  // namespace

bool DeleteTreeNoFollow(const std::string& dir_in) {
  Env& env = Env::Default();
  const std::string dir = WithoutTrailingSlash(dir_in);
  if (dir.empty() || !env.DirectoryExists(dir)) return !env.FileExists(dir);
  const size_t cut = dir.find_last_of("\\/");
  const std::string parent = cut == std::string::npos ? "." : dir.substr(0, cut + 1);
  if (IsLinkIn(parent, dir.substr(cut == std::string::npos ? 0 : cut + 1))) return false;
  DeleteContents(dir);
  env.RemoveFolder(dir);
  return !env.DirectoryExists(dir);
}
