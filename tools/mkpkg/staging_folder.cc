#include "tools/mkpkg/staging_folder.h"

#include "platform/env.h"
#include "platform/errors.h"
#include "platform/names.h"
#include "sys/path_utils.h"

namespace {

bool Taken(const std::string& path) {
  Env& env = Env::Default();
  return env.FileExists(path) || env.DirectoryExists(path) || env.IsLink(path);
}

// Whether name, or the folder it lies in, is called part (any letter case).
bool BeginsWithPart(const std::string& name, const std::string& part) {
  const size_t end = name.find_first_of("\\/");
  return EqualsIgnoringAsciiCase(name.substr(0, end), part);
}

}  // namespace

StagingFolder::StagingFolder(const std::string& dest, const StringList& names)
    : dest_(WithoutTrailingSeparators(dest)), names_(names) {
  Env& env = Env::Default();
  inside_dest_ = env.DirectoryExists(dest_);
  for (int n = 1;; ++n) {
    const std::string part = ".mkpkg-extracting-" + std::to_string(n);
    path_ = inside_dest_ ? JoinPath(dest_, part) : dest_ + part;
    if (Taken(path_)) continue;
    bool clash = false;
    for (const std::string& name : names_) clash = clash || BeginsWithPart(name, part);
    if (!clash) break;
  }
  if (!ForceDirectories(path_)) throw Exception("Unable to create directory " + path_);
  if (inside_dest_) env.SetHidden(path_);
}

StagingFolder::~StagingFolder() {
  if (!committed_) RemoveTree(path_);
}

void StagingFolder::Commit() {
  Env& env = Env::Default();
  if (!inside_dest_) {
    if (!env.MoveFileTo(path_, dest_)) throw Exception("Cannot move " + path_ + " to " + dest_);
    committed_ = true;
    return;
  }
  for (const std::string& name : names_) {
    const std::string from = JoinPath(path_, name);
    const std::string to = JoinPath(dest_, name);
    ForceDirectories(ExtractFilePath(to));
    if (env.FileExists(to)) env.RemoveFile(to);
    if (!env.MoveFileTo(from, to)) throw Exception("Cannot move " + from + " to " + to);
  }
  committed_ = true;
  RemoveTree(path_);
}
