#include "install/rollback_journal.h"

#include <cctype>
#include <exception>
#include <set>
#include <string_view>

#include "install/installed_entry.h"
#include "install/pending_deletions.h"
#include "install/uninstall_entry.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/in_use.h"
#include "platform/names.h"
#include "sys/link_check.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"

namespace {

const char kFolderName[] = ".setup-backup";
const char kJournalName[] = "journal";  // backups are numbered, so never this
// What the journal becomes when a run succeeded: the folder's files are
// then only leftovers.
const char kDiscardedName[] = "discarded";

// path up to and with its last separator, a slash or a backslash (archive
// names may hold either).
std::string FolderPart(const std::string& path) {
  return path.substr(0, path.find_last_of("\\/") + 1);
}

// One digit or more, and nothing else.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// ".setup-backup" or ".setup-backup-<number>", as Folder() names them.
bool IsBackupFolderName(const std::string& name) {
  const std::string lower = AsciiLower(name);
  const std::string prefix = std::string(kFolderName) + "-";
  return lower == kFolderName ||
         (lower.compare(0, prefix.size(), prefix) == 0 && IsNumber(lower.substr(prefix.size())));
}

// The place a record names, rebuilt below the one of roots (full paths) it
// lies in, so that what is touched is spelt as the root is; "" when it lies
// in none, or when any part of it below the root is a link or junction:
// deleting and moving would act on wherever that points.
std::string PlaceBelowRoots(const std::string& full, const StringList& roots) {
  for (const std::string& root : roots) {
    if (!IsPathInside(full, root)) continue;
    if (!FirstLinkBelow(root, full).empty()) return "";
    const std::string base = WithoutTrailingSeparators(root);
    return JoinPath(base, full.substr(base.size() + 1));
  }
  return "";
}

// A file of files (full forms) that full names, as spelt there, unless it is
// a link or junction itself; "" for any other path.
std::string OneOfFiles(const std::string& full, const StringList& files) {
  for (const std::string& file : files) {
    if (PathKey(file) != PathKey(full)) continue;
    return Env::Default().IsLink(file) ? "" : file;
  }
  return "";
}

// "<number>.bak", a backup's name as FreeNameInFolder makes it.
bool IsBackupName(const std::string& name) {
  const size_t dot = name.find('.');
  return dot != std::string::npos && AsciiLower(name.substr(dot)) == ".bak" &&
         IsNumber(name.substr(0, dot));
}

std::string PassedOverWhy() {
  return " (outside the installation's places, or reached through a link or junction)";
}

// What replaying one journal left: backups that stay in the folder, and
// whether a put-back failed.
struct Replay {
  std::set<std::string> kept_backups;  // keys of backups that stay
  bool failed = false;
};

// What a replay is told to work on, and where it says what it did.
struct ReplayPlaces {
  StringList full_roots;
  StringList full_files;  // single files outside the roots, full forms
  std::string group;  // whose uninstall entry may be put back
  const RollbackJournal::Tell& tell;
};

bool IsEntryRecord(const JournalRecord& record) {
  return record.change == JournalChange::kEntry;
}

// Where a record's path is acted on: below a root, or one of the single
// files; "" when neither.
std::string PlaceOfRecord(const std::string& full, const ReplayPlaces& places) {
  const std::string below = PlaceBelowRoots(full, places.full_roots);
  return below.empty() ? OneOfFiles(full, places.full_files) : below;
}

// Puts the group's uninstall entry back, below the Uninstall key of the
// record's scope, as the record says it was. An entry
// of another group is passed over: a journal anyone may have written must
// not reach another application's entry.
void ReplayEntry(const JournalRecord& record, const ReplayPlaces& places, const std::string& said,
                 Replay* replay, std::string* first_failure) {
  if (places.group.empty() || !EqualsIgnoringAsciiCase(record.path, places.group)) {
    places.tell(said + "passed over the uninstall entry " + record.path +
                ", which is not this installation's");
    return;
  }
  const bool was_there = UninstallEntryExists(places.group, record.entry.scope);
  try {
    RestoreUninstallEntry(places.group, record.entry);
  } catch (const std::exception& e) {
    replay->failed = true;
    if (first_failure->empty()) *first_failure = e.what();
    return;
  }
  if (record.entry.existed) {
    places.tell(said + "put back the values of the uninstall entry " + places.group);
  } else if (was_there) {
    places.tell(said + "removed the uninstall entry " + places.group +
                ", which did not exist before");
  }
}

// Undoes one abandoned folder's journal, last change first. A record
// outside the roots, or whose backup lies outside the folder, or that a
// link stands in the way of, is passed over and its backup stays; a backup
// that is gone was put back already (by a Restore that was cut short, or an
// earlier replay).
Replay ReplayJournal(const std::string& folder, const std::vector<JournalRecord>& records,
                     const ReplayPlaces& places, std::string* first_failure) {
  Env& env = Env::Default();
  const StringList folder_root{env.FullPath(folder)};
  const std::string said = "Replay of " + JoinPath(folder, kJournalName) + ": ";
  Replay replay;
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (IsEntryRecord(*it)) {
      ReplayEntry(*it, places, said, &replay, first_failure);
      continue;
    }
    const std::string path = PlaceOfRecord(env.FullPath(it->path), places);
    if (it->change == JournalChange::kCreated) {
      if (path.empty()) {
        places.tell(said + "passed over " + it->path + PassedOverWhy());
      } else if (env.RemoveFile(path)) {
        places.tell(said + "removed " + path);
      }
      continue;
    }
    const std::string full_backup = env.FullPath(it->backup);
    const std::string backup = PlaceBelowRoots(full_backup, folder_root);
    if (path.empty() || backup.empty()) {
      places.tell(said + "passed over " + it->path + PassedOverWhy());
      replay.kept_backups.insert(PathKey(full_backup));
      continue;
    }
    if (!env.FileExists(backup)) continue;
    env.RemoveFile(path);
    env.CreateDirectories(ExtractFilePath(path));
    if (env.MoveFileTo(backup, path)) {
      places.tell(said + "put back " + path);
    } else {
      replay.failed = true;
      replay.kept_backups.insert(PathKey(full_backup));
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
// backups and any backup the journal did not name (its record may have been
// lost with the power: such a file may be the only copy of an earlier one),
// then the folder if that leaves it empty. Returns the first backup that
// stayed without being named, or "".
std::string CleanUpAfterReplay(const std::string& folder,
                               const std::vector<JournalRecord>& records,
                               const std::set<std::string>& kept_backups) {
  Env& env = Env::Default();
  std::set<std::string> named;
  for (const JournalRecord& record : records) named.insert(PathKey(env.FullPath(record.backup)));
  env.RemoveFile(JoinPath(folder, kJournalName));
  std::vector<DirEntry> entries;
  env.ListDirectory(folder, &entries);
  std::string unnamed;
  for (const DirEntry& entry : entries) {
    const std::string path = JoinPath(folder, entry.name);
    const std::string key = PathKey(env.FullPath(path));
    if (entry.is_directory || kept_backups.count(key)) continue;
    if (IsBackupName(entry.name) && !named.count(key)) {
      if (unnamed.empty()) unnamed = path;
      continue;
    }
    env.RemoveFile(path);
  }
  env.RemoveFolder(folder);
  return unnamed;
}

// A journal that another user wrote, or may have changed, is never
// replayed: it gets another name, so that no later run takes it for one,
// and the run is told where it and the files beside it are.
std::string SetAside(const std::string& folder) {
  Env& env = Env::Default();
  const std::string journal = JoinPath(folder, kJournalName);
  std::string aside = journal + "-set-aside";
  for (int n = 2; env.FileExists(aside) || env.DirectoryExists(aside) || env.IsLink(aside); ++n) {
    aside = journal + "-set-aside-" + std::to_string(n);
  }
  if (!env.MoveFileTo(journal, aside)) aside = journal;
  return "The journal " + journal +
         " was not replayed: it is not this user's own, or others may change it. It stays as " +
         aside + ", and the files beside it may hold an earlier installation's content";
}

// Drive and share roots are never roots of a replay: with one of them,
// every path of the volume would count as inside.
StringList ReplayRoots(const StringList& roots) {
  StringList full_roots;
  for (const std::string& root : roots) {
    const std::string full = Env::Default().FullPath(root);
    if (!IsVolumeRoot(full)) full_roots.push_back(full);
  }
  return full_roots;
}

// The folders named by the entries of group that a journal's records put
// back: a killed run that took over an earlier installation in another
// folder moved that one's files aside too. The replay writes such an entry
// back, and the next installation would take its folder for the earlier
// installation's anyway, so the files may go back there.
StringList EntryFolders(const std::vector<JournalRecord>& records, const std::string& group) {
  StringList folders;
  for (const JournalRecord& record : records) {
    if (!IsEntryRecord(record) || !EqualsIgnoringAsciiCase(record.path, group)) {
      continue;
    }
    std::string uninstall_string, install_location;
    for (const auto& [name, value] : record.entry.values) {
      const std::string text = value.data.substr(0, value.data.find('\0'));
      if (value.type != kRegSz) continue;
      if (EqualsIgnoringAsciiCase(name, "UninstallString")) uninstall_string = text;
      if (EqualsIgnoringAsciiCase(name, "InstallLocation")) install_location = text;
    }
    const std::string folder = FolderOfEntry(uninstall_string, install_location);
    if (!folder.empty()) folders.push_back(folder);
  }
  return folders;
}

}  // namespace

RollbackJournal::RollbackJournal(std::string dest, StringList names)
    : dest_(std::move(dest)), names_(std::move(names)) {}

bool RollbackJournal::NameTaken(const std::string& name) const {
  for (const std::string& taken : names_) {
    const std::string_view first = std::string_view(taken).substr(0, taken.find_first_of("\\/"));
    if (CompareAsWindowsNames(first, name) == 0) return true;
  }
  return false;
}

void RollbackJournal::RecoverAbandoned(const std::string& dest, const StringList& roots,
                                       const std::string& group, const Tell& tell,
                                       const StringList& files) {
  Env& env = Env::Default();
  std::vector<DirEntry> entries;
  if (dest.empty() || !env.ListDirectory(dest, &entries)) return;
  const Tell say = tell ? tell : [](const std::string&) {};
  StringList full_files;
  for (const std::string& file : files) full_files.push_back(env.FullPath(file));
  const ReplayPlaces places{ReplayRoots(roots), full_files, group, say};
  std::string first_failure;
  auto report = [&](const std::string& message) {
    if (first_failure.empty()) first_failure = message;
  };
  for (const DirEntry& entry : entries) {
    if (!entry.is_directory || entry.is_link || !IsBackupFolderName(entry.name)) continue;
    const std::string folder = JoinPath(dest, entry.name);
    const std::string journal = JoinPath(folder, kJournalName);
    // Looked at before the reading, so that what is read is what was judged.
    const bool private_to_user = env.PrivateToUser(folder) && env.PrivateToUser(journal);
    std::vector<JournalRecord> records;
    if (!ReadJournalFile(journal, &records)) continue;
    if (!private_to_user) {
      report(SetAside(folder));
      continue;
    }
    ReplayPlaces journal_places{places.full_roots, places.full_files, group, say};
    for (const std::string& root : ReplayRoots(EntryFolders(records, group))) {
      journal_places.full_roots.push_back(root);
    }
    const Replay replay = ReplayJournal(folder, records, journal_places, &first_failure);
    // With a failed put-back the run stops before it writes anything, so
    // the journal can stay and be replayed by the next one.
    if (replay.failed) continue;
    const std::string unnamed = CleanUpAfterReplay(folder, records, replay.kept_backups);
    if (!unnamed.empty()) {
      report("The backup " + unnamed +
             " is not named by its journal and was kept: it may hold an earlier file's content");
    }
  }
  if (!first_failure.empty()) Throw<Exception>(first_failure);
}

const std::string& RollbackJournal::Folder() {
  if (!folder_.empty()) return folder_;
  Env& env = Env::Default();
  std::string name = kFolderName;
  for (int n = 2;; ++n) {
    std::string path = JoinPath(dest_, name);
    if (!NameTaken(name) && !env.FileExists(path) && !env.DirectoryExists(path)) break;
    name = std::string(kFolderName) + "-" + std::to_string(n);
  }
  std::string folder = JoinPath(dest_, name);
  if (!env.CreateDirectories(folder)) {
    Throw<Exception>("Cannot create the backup folder " + folder);
  }
  env.SetHidden(folder);
  folder_ = folder;
  file_ = std::make_unique<JournalFileWriter>(JoinPath(folder_, kJournalName));
  for (const std::string& path : created_) file_->Append({JournalChange::kCreated, path, ""});
  created_.clear();
  return folder_;
}

void RollbackJournal::KeepEntryBeforeWrite(const std::string& group,
                                           const UninstallEntryBackup& entry) {
  Folder();
  file_->Append({JournalChange::kEntry, group, "", entry});
  file_->Flush();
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

std::string RollbackJournal::KeepBeforeWrite(const std::string& path) {
  if (!Named(path)) KeepAside(path);
  for (const Kept& held : beside_) {
    if (PathKey(held.path) == PathKey(path)) return held.backup;
  }
  return path;
}

void RollbackJournal::KeepAside(const std::string& path) {
  Env& env = Env::Default();
  MarkNamed(path);
  if (InMadeFolder(path) || !env.FileExists(path)) {
    Record(JournalChange::kCreated, path, "");
    return;
  }
  // The files at the archive's next names go aside together with this one,
  // their records written first and flushed once: a flush per file would
  // cost more than the move itself.
  std::vector<std::string> batch{path};
  while (next_name_ < names_.size() && batch.size() < kBatch) {
    const std::string ahead = JoinPath(dest_, names_[next_name_++]);
    if (Named(ahead) || InMadeFolder(ahead) || !env.FileExists(ahead)) continue;
    MarkNamed(ahead);
    batch.push_back(ahead);
  }
  std::vector<Kept> moves;
  for (const std::string& file : batch) {
    // Put back under the name it had, where the folder ignores the letter
    // case in which this run names it.
    const std::string stored = env.NameOnDisk(file);
    const std::string original = stored.empty() ? file : FolderPart(file) + stored;
    moves.push_back({original, FreeNameInFolder(".bak")});
    Record(JournalChange::kReplaced, original, moves.back().backup);
  }
  file_->Flush();
  for (const Kept& move : moves) {
    if (env.MoveFileTo(move.path, move.backup)) {
      kept_.push_back(move);
    } else if (env.FileExists(move.path) && IsHeld(move.path)) {
      // Its record names a backup that never comes to be, which a replay
      // passes over; the new file waits beside it for the next start.
      beside_.push_back({move.path, FreeNameInFolder(".new")});
    } else {
      Throw<Exception>("Cannot move " + move.path + " aside to " + move.backup);
    }
  }
}

StringList RollbackJournal::HandOver(NextStart& next) {
  StringList held;
  for (const Kept& file : beside_) {
    // Nothing written beside a held file that this run only removes.
    if (!Env::Default().FileExists(file.backup)) continue;
    if (!next.Replace(file.backup, file.path)) {
      Throw<Exception>("Cannot plan the replacement of " + file.path +
                       ", which a running program holds, for the next start of Windows");
    }
    held.push_back(file.path);
  }
  return held;
}

bool RollbackJournal::Named(const std::string& path) const {
  if (spellings_.count(Spelling(path))) return true;
  if (!seen_.count(PathKey(path))) return false;
  // Another letter case of a path named before: the same file where the
  // folder ignores case, another one where it does not. Where a file
  // answers to this spelling, only the folder's listing tells which: the
  // folder tells the two apart when it holds this spelling beside another.
  Env& env = Env::Default();
  if (!env.FileExists(path)) return false;
  std::vector<DirEntry> entries;
  env.ListDirectory(FolderPart(path), &entries);
  const std::string name = path.substr(FolderPart(path).size());
  bool exact = false;
  int spellings = 0;
  for (const DirEntry& entry : entries) {
    if (!EqualsIgnoringAsciiCase(entry.name, name)) continue;
    ++spellings;
    exact = exact || entry.name == name;
  }
  return !(exact && spellings > 1);
}

void RollbackJournal::NoteMadeFolder(const std::string& dir) {
  made_folders_.insert(Spelling(WithoutTrailingSeparators(dir)));
}

bool RollbackJournal::InMadeFolder(const std::string& path) const {
  return !made_folders_.empty() &&
         made_folders_.count(Spelling(WithoutTrailingSeparators(FolderPart(path))));
}

void RollbackJournal::MarkNamed(const std::string& path) {
  seen_.insert(PathKey(path));
  spellings_.insert(Spelling(path));
}

std::string RollbackJournal::Spelling(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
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
  for (const Kept& file : beside_) env.RemoveFile(file.backup);
  beside_.clear();
  // With a backup left over, the journal stays beside it, so that the next
  // installation tries again.
  RemoveScratchAndFolder(first_failure.empty());
  if (!first_failure.empty()) Throw<Exception>(first_failure);
}

StringList RollbackJournal::Discard(NextStart& next) {
  Env& env = Env::Default();
  file_.reset();
  StringList handed;
  if (folder_.empty()) return handed;
  const std::string journal = JoinPath(folder_, kJournalName);
  if (!env.MoveFileTo(journal, JoinPath(folder_, kDiscardedName))) env.RemoveFile(journal);
  StringList files;
  for (const Kept& kept : kept_) files.push_back(kept.backup);
  kept_.clear();
  files.insert(files.end(), scratch_.begin(), scratch_.end());
  scratch_.clear();
  // What HandOver planned to move in at the next start stays until then.
  EmptyFolder(folder_, files, !beside_.empty(), next, &handed);
  beside_.clear();
  if (!env.DirectoryExists(folder_)) folder_.clear();
  return handed;
}

StringList RollbackJournal::RemoveLeftovers(const std::string& dest, NextStart& next) {
  Env& env = Env::Default();
  StringList handed;
  std::vector<DirEntry> entries;
  if (dest.empty() || !env.ListDirectory(dest, &entries)) return handed;
  for (const DirEntry& entry : entries) {
    if (!entry.is_directory || entry.is_link || !IsBackupFolderName(entry.name)) continue;
    const std::string folder = JoinPath(dest, entry.name);
    if (env.FileExists(JoinPath(folder, kJournalName)) ||
        !env.FileExists(JoinPath(folder, kDiscardedName))) {
      continue;
    }
    std::vector<DirEntry> inside;
    env.ListDirectory(folder, &inside);
    StringList files;
    for (const DirEntry& file : inside) {
      if (!file.is_directory && file.name != kDiscardedName) {
        files.push_back(JoinPath(folder, file.name));
      }
    }
    EmptyFolder(folder, files, false, next, &handed);
    if (!env.DirectoryExists(folder)) next.CancelBelow(folder);
  }
  return handed;
}

// Deletes files, then the mark and the folder; what will not go now is
// handed to next and added to handed, the mark and the folder after it, so
// that the folder keeps its mark until the restart. others_wait: other
// files of the folder are moved out at the next start.
void RollbackJournal::EmptyFolder(const std::string& folder, const StringList& files,
                                  bool others_wait, NextStart& next, StringList* handed) {
  Env& env = Env::Default();
  for (const std::string& path : files) {
    // A read-only file keeps its mark when moved aside, and the mark keeps
    // the system from deleting it.
    if (!env.RemoveFile(path) && env.SetReadOnly(path, false)) env.RemoveFile(path);
    if (env.FileExists(path) && next.Delete(path)) handed->push_back(path);
  }
  const std::string mark = JoinPath(folder, kDiscardedName);
  if (handed->empty() && !others_wait) {
    env.RemoveFile(mark);
    env.RemoveFolder(folder);
    return;
  }
  for (const std::string& path : {mark, folder}) {
    if (next.Delete(path)) handed->push_back(path);
  }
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
