#include "install/rollback_journal.h"

#include <cctype>
#include <set>

#include "platform/env.h"
#include "platform/errors.h"
#include "platform/names.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"

namespace {

const char kFolderName[] = ".setup-backup";
const char kJournalName[] = "journal";  // backups are numbered, so never this

std::string FirstFolder(const std::string& name) {
  return PathKey(name.substr(0, name.find_first_of("\\/")));
}

// ".setup-backup" or ".setup-backup-<number>", as Folder() names them.
bool IsBackupFolderName(const std::string& name) {
  const std::string lower = AsciiLower(name);
  const std::string base = kFolderName;
  if (lower == base) return true;
  if (lower.size() <= base.size() + 1 || lower.compare(0, base.size() + 1, base + "-") != 0) {
    return false;
  }
  for (size_t i = base.size() + 1; i < lower.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return false;
  }
  return true;
}

// What replaying one journal left: backups that stay in the folder, and
// whether a put-back failed.
struct Replay {
  std::set<std::string> kept_backups;  // keys of backups that stay
  bool failed = false;
};

// Undoes one abandoned folder's journal, last change first. A record
// outside the roots, or whose backup lies outside the folder, is passed
// over and its backup stays; a backup that is gone was put back already
// (by a Restore that was cut short, or an earlier replay).
Replay ReplayJournal(const std::string& folder, const std::vector<JournalRecord>& records,
                     const StringList& full_roots, std::string* first_failure) {
  Env& env = Env::Default();
  const std::string full_folder = env.FullPath(folder);
  auto in_roots = [&](const std::string& path) {
    const std::string full = env.FullPath(path);
    for (const std::string& root : full_roots) {
      if (IsPathInside(full, root)) return true;
    }
    return false;
  };
  Replay replay;
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const bool ours = in_roots(it->path);
    if (it->change == JournalChange::kCreated) {
      if (ours) env.RemoveFile(it->path);
      continue;
    }
    if (!ours || !IsPathInside(env.FullPath(it->backup), full_folder)) {
      replay.kept_backups.insert(PathKey(env.FullPath(it->backup)));
      continue;
    }
    if (!env.FileExists(it->backup)) continue;
    env.RemoveFile(it->path);
    env.CreateDirectories(ExtractFilePath(it->path));
    if (!env.MoveFileTo(it->backup, it->path)) {
      replay.failed = true;
      replay.kept_backups.insert(PathKey(env.FullPath(it->backup)));
      if (first_failure->empty()) {
        *first_failure =
            "Cannot put back " + it->path + "; its earlier content is in " + it->backup;
      }
    }
  }
  return replay;
}

// After a replay: the journal goes first, so that it is never replayed over
// a later installation, then every other file of the folder but the kept
// backups, then the folder if that leaves it empty.
void CleanUpAfterReplay(const std::string& folder, const std::set<std::string>& kept_backups) {
  Env& env = Env::Default();
  env.RemoveFile(JoinPath(folder, kJournalName));
  std::vector<DirEntry> entries;
  env.ListDirectory(folder, &entries);
  for (const DirEntry& entry : entries) {
    const std::string path = JoinPath(folder, entry.name);
    if (!entry.is_directory && !kept_backups.count(PathKey(env.FullPath(path)))) {
      env.RemoveFile(path);
    }
  }
  env.RemoveFolder(folder);
}

}  // namespace

RollbackJournal::RollbackJournal(std::string dest, const StringList& names)
    : dest_(std::move(dest)) {
  for (const std::string& name : names) reserved_.insert(FirstFolder(name));
}

void RollbackJournal::RecoverAbandoned(const std::string& dest, const StringList& roots) {
  Env& env = Env::Default();
  std::vector<DirEntry> entries;
  if (dest.empty() || !env.ListDirectory(dest, &entries)) return;
  StringList full_roots;
  for (const std::string& root : roots) full_roots.push_back(env.FullPath(root));
  std::string first_failure;
  for (const DirEntry& entry : entries) {
    if (!entry.is_directory || entry.is_link || !IsBackupFolderName(entry.name)) continue;
    const std::string folder = JoinPath(dest, entry.name);
    std::vector<JournalRecord> records;
    if (!ReadJournalFile(JoinPath(folder, kJournalName), &records)) continue;
    const Replay replay = ReplayJournal(folder, records, full_roots, &first_failure);
    // With a failed put-back the run stops before it writes anything, so
    // the journal can stay and be replayed by the next one.
    if (!replay.failed) CleanUpAfterReplay(folder, replay.kept_backups);
  }
  if (!first_failure.empty()) throw Exception(first_failure);
}

const std::string& RollbackJournal::Folder() {
  if (!folder_.empty()) return folder_;
  Env& env = Env::Default();
  std::string name = kFolderName;
  for (int n = 2;; ++n) {
    std::string path = JoinPath(dest_, name);
    if (!reserved_.count(PathKey(name)) && !env.FileExists(path) && !env.DirectoryExists(path)) break;
    name = std::string(kFolderName) + "-" + std::to_string(n);
  }
  std::string folder = JoinPath(dest_, name);
  if (!env.CreateDirectories(folder)) {
    throw Exception("Cannot create the backup folder " + folder);
  }
  env.SetHidden(folder);
  folder_ = folder;
  file_ = std::make_unique<JournalFileWriter>(JoinPath(folder_, kJournalName));
  for (const std::string& path : created_) file_->Append({JournalChange::kCreated, path, ""});
  created_.clear();
  return folder_;
}

void RollbackJournal::Record(JournalChange change, const std::string& path,
                             const std::string& backup) {
  if (change == JournalChange::kCreated && !file_) {
    created_.push_back(path);
    return;
  }
  Folder();
  file_->Append({change, path, backup});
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
  if (!env.FileExists(path)) {
    Record(JournalChange::kCreated, path, "");
    return;
  }
  std::string backup = FreeNameInFolder(".bak");
  Record(JournalChange::kReplaced, path, backup);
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
  // With a backup left over, the journal stays beside it, so that the next
  // installation tries again.
  RemoveScratchAndFolder(first_failure.empty());
  if (!first_failure.empty()) throw Exception(first_failure);
}

void RollbackJournal::Discard() {
  Env& env = Env::Default();
  CloseAndRemoveJournal();
  for (const Kept& kept : kept_) env.RemoveFile(kept.backup);
  kept_.clear();
  RemoveScratchAndFolder(true);
}

void RollbackJournal::CloseAndRemoveJournal() {
  file_.reset();
  if (!folder_.empty()) Env::Default().RemoveFile(JoinPath(folder_, kJournalName));
}

void RollbackJournal::RemoveScratchAndFolder(bool journal_done) {
  Env& env = Env::Default();
  for (const std::string& path : scratch_) env.RemoveFile(path);
  scratch_.clear();
  if (journal_done) {
    CloseAndRemoveJournal();
  } else {
    file_.reset();
  }
  // A folder that still holds a backup that could not be put back stays.
  if (!folder_.empty() && env.RemoveFolder(folder_)) folder_.clear();
}
