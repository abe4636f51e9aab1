#include "tools/mkpkg/file_tree.h"

#include <algorithm>

#include "platform/env.h"
#include "platform/errors.h"
#include "platform/host_files.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"

namespace {

void Walk(const std::string& root, const std::string& relative, std::vector<std::string>& names) {
  std::string folder = HostSpelling(relative.empty() ? root : JoinPath(root, relative));
  std::vector<DirEntry> entries;
  if (!Env::Default().ListDirectory(folder, &entries)) throw Exception("Cannot list folder " + folder);
  for (const DirEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    std::string name = relative.empty() ? entry.name : relative + "\\" + entry.name;
    // A '\' inside a POSIX name would turn into a folder separator.
    if (entry.name.find('\\') != std::string::npos) {
      throw Exception("Cannot pack \"" + name + "\": the name contains '\\'");
    }
    std::string reason = UnsafeRelativePathReason(name);
    if (!reason.empty()) throw Exception("Cannot pack \"" + name + "\": " + reason);
    if (entry.is_directory && entry.is_link) {
      throw Exception("Cannot pack \"" + name + "\": the folder is a link");
    }
    if (entry.is_directory) {
      Walk(root, name, names);
    } else {
      names.push_back(name);
    }
  }
}

}  // namespace

std::vector<std::string> ListTree(const std::string& root) {
  if (!Env::Default().DirectoryExists(root)) throw Exception("Folder not found: " + root);
  std::vector<std::string> names;
  Walk(root, "", names);
  std::sort(names.begin(), names.end());
  return names;
}
