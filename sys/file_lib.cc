#include "sys/file_lib.h"

#include <vector>

#include "platform/env.h"
#include "sys/path_utils.h"

bool RemoveEmptyDirs(const std::string& dir) {
  // An empty path would mean the current folder, which no caller means.
  if (dir.empty()) return true;
  Env& env = Env::Default();
  std::vector<DirEntry> entries;
  env.ListDirectory(dir, &entries);

  bool no_files = true;
  for (const DirEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    if (entry.is_directory && !entry.is_link) {
      // Every subfolder is visited, also beside a file, so each empty
      // branch goes.
      if (!RemoveEmptyDirs(JoinPath(dir, entry.name))) no_files = false;
    } else {
      // A file, or a link whose target lies outside this tree and stays.
      no_files = false;
    }
  }
  if (no_files) env.RemoveFolder(dir);
  return no_files;
}
