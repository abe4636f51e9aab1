#include "install/rollback_journal.h"

#include "platform/env.h"
#include "platform/errors.h"
#include "platform/names.h"
#include "sys/path_utils.h"

namespace {

std::string FirstFolder(const std::string& name) {
  return PathKey(name.substr(0, name.find_first_of("\\/")));
}

}  // namespace

RollbackJournal::RollbackJournal(std::string dest, const StringList& names)
    : dest_(std::move(dest)) {
  for (const std::string& name : names) reserved_.insert(FirstFolder(name));
}

const std::string& RollbackJournal::Folder() {
  if (!folder_.empty()) return folder_;
  Env& env = Env::Default();
  std::string name = ".setup-backup";
  for (int n = 2;; ++n) {
    std::string path = JoinPath(dest_, name);
    if (!reserved_.count(PathKey(name)) && !env.FileExists(path) && !env.DirectoryExists(path)) break;
    name = ".setup-backup-" + std::to_string(n);
  }
  std::string folder = JoinPath(dest_, name);
  if (!env.CreateDirectories(folder)) {
    throw Exception("Cannot create the backup folder " + folder);
  }
  env.SetHidden(folder);
  folder_ = folder;
  return folder_;
}

std::string RollbackJournal::FreeNameInFolder(const std::string& name) {
  Env& env = Env::Default();
  for (;;) {
    std::string path = JoinPath(Folder(), std::to_string(++next_number_) + name);
    if (!env.FileExists(path) && !env.DirectoryExists(path)) return path;
  }
}

void RollbackJournal::KeepBeforeWrite(const std::string& path) {
  if (!seen_.insert(PathKey(path)).second) return;
  Env& env = Env::Default();
  if (!env.FileExists(path)) return;
  std::string backup = FreeNameInFolder(".bak");
  if (!env.MoveFileTo(path, backup)) {
    throw Exception("Cannot move " + path + " aside to " + backup);
  }
  kept_.push_back({path, backup});
}

std::string RollbackJournal::ScratchPath(const std::string& name) {
  std::string path = FreeNameInFolder("." + name);
  scratch_.push_back(path);
  return path;
}

void RollbackJournal::Restore() {
  Env& env = Env::Default();
  std::string first_failure;
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
    // Whatever this run put there goes first; the folder existed before,
    // as the file did, and is made again should the clean-up have taken it.
    env.RemoveFile(it->path);
    env.CreateDirectories(ExtractFilePath(it->path));
    if (!env.MoveFileTo(it->backup, it->path) && first_failure.empty()) {
      first_failure = "Cannot put back " + it->path + "; its earlier content is in " + it->backup;
    }
  }
  kept_.clear();
  RemoveScratchAndFolder();
  if (!first_failure.empty()) throw Exception(first_failure);
}

void RollbackJournal::Discard() {
  Env& env = Env::Default();
  for (const Kept& kept : kept_) env.RemoveFile(kept.backup);
  kept_.clear();
  RemoveScratchAndFolder();
}

void RollbackJournal::RemoveScratchAndFolder() {
  Env& env = Env::Default();
  for (const std::string& path : scratch_) env.RemoveFile(path);
  scratch_.clear();
  // A folder that still holds a backup that could not be put back stays.
  if (!folder_.empty() && env.RemoveFolder(folder_)) folder_.clear();
}
