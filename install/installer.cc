#include "install/installer.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "config/install_scope.h"
#include "install/archive_checksum.h"
#include "install/archive_record.h"
#include "install/desktop_shortcuts.h"
#include "install/earlier_installation.h"
#include "install/file_writers.h"
#include "install/install_log.h"
#include "install/install_places.h"
#include "install/installed_entry.h"
#include "install/package_archive.h"
#include "install/phase_times.h"
#include "install/uninstall_entry.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/names.h"
#include "stream/archive_coding.h"
#include "stream/coded_data_errors.h"
#include "stream/stated_size.h"
#include "sys/link_check.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
#include "sys/shell_unit.h"
#include "sys/string_utils.h"

namespace {

std::string ParentFolder(const std::string& dir) {
  size_t cut = dir.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : dir.substr(0, cut);
}

// Runs read, naming the archive in what its decoder finds wrong: the
// decoder knows no file name, and damage can show only while the files
// are written (when the medium's record stood for the archive's checks).
template <typename Read>
void NamingTheArchive(const std::string& path, Read read) {
  try {
    read();
  } catch (const CodedDataError& e) {
    Throw<Exception>("the archive " + path + " is damaged: " + e.what());
  } catch (const CodedLimitError& e) {
    Throw<Exception>("the archive " + path + ": " + e.what());
  }
}

}  // namespace

Installer::Installer(const AppItem& item, TProgressEvent on_progress, std::string program_dir,
                     InstallStepEvent on_step)
    : OnProgress(std::move(on_progress)),
      OnStep(std::move(on_step)),
      Item(item),
      program_dir_(std::move(program_dir)),
      next_(NextStartOf(item.Scope)) {
  if (!OnProgress) OnProgress = [](int32_t) {};
  Start();
}

Installer::~Installer() { WaitFor(); }

bool Installer::Failed() const {
  std::lock_guard<Mutex> hold(failure_lock_);
  return failed_;
}

std::string Installer::FailureMessage() const {
  std::lock_guard<Mutex> hold(failure_lock_);
  return failure_message_;
}

StringList Installer::Notices() const {
  std::lock_guard<Mutex> hold(failure_lock_);
  return notices_;
}

void Installer::AddNotice(const std::string& notice) {
  std::lock_guard<Mutex> hold(failure_lock_);
  notices_.push_back(notice);
}

int32_t Installer::FileProgress(int32_t i, int32_t n) {
  // i * 100 / n to the nearest integer, a half going to the even one; done
  // in integers so that no half is ever missed.
  int64_t scaled = static_cast<int64_t>(i) * 100;
  int64_t quotient = scaled / n;
  int64_t twice_rest = 2 * (scaled % n);
  if (twice_rest > n || (twice_rest == n && quotient % 2 == 1)) ++quotient;
  return static_cast<int32_t>(std::min<int64_t>(quotient, 99));
}

void Installer::Execute() {
  try {
    RefuseUnsafeNames();
    desktop_ = DesktopForShortcuts(Item);
    Install();
    if (times_.enabled()) AddNotice(times_.Summary());
  } catch (const std::exception& e) {
    Fail(e.what());
  } catch (...) {
    Fail("unknown failure");
  }
  OnProgress(100);
}

void Installer::Fail(const std::string& message) {
  std::string full = message;
  try {
    Undo();
  } catch (const std::exception& e) {
    // The first failure comes first; what could not be undone follows.
    full += "\n" + std::string(e.what());
  }
  std::lock_guard<Mutex> hold(failure_lock_);
  failed_ = true;
  failure_message_ = full;
}

void Installer::RefuseUnsafeNames() const {
  // A relative folder would land below whatever folder setup was started in.
  if (IsRelativeFolder(Item.Info.Dest)) {
    Throw<Exception>("Unsuitable destination folder: " +
                     DestinationProblem(InstallScope::kMachine, Item.Info.Dest));
  }
  const std::string& group = Item.Info.PGroup;
  std::string reason = UnsafeRelativePathReason(group);
  if (!reason.empty()) {
    Throw<Exception>("Unsafe program group \"" + group + "\" (" + reason +
                     "): it names the uninstall registry key and the folder of the shortcuts");
  }
  int32_t links = std::max(Item.LinkCount, 0);
  if (Item.LinkTargets.size() < static_cast<size_t>(links) ||
      Item.LinkNames.size() < static_cast<size_t>(links)) {
    Throw<Exception>("The application lists " + std::to_string(links) +
                     " shortcuts but fewer targets or names");
  }
  for (int32_t i = 0; i < links; ++i) {
    const std::string& name = Item.LinkNames[i];
    reason = UnsafeRelativePathReason(name);
    if (!reason.empty()) {
      Throw<Exception>("Unsafe shortcut name \"" + name + "\" (" + reason +
                       "): a shortcut must stay inside the program group's folder");
    }
  }
}

void Installer::Install() {
  const std::string dest = Item.Info.Dest;
  const std::string archive_path = JoinPath(program_dir_, Item.Info.Arc);
  // A damaged archive is refused here, before anything is written: by the
  // medium's record of it (which also sees a cut or zeroed end), or else
  // by the checksum packet the archive carries.
  {
    PhaseScope phase(times_, Phase::kCheck);
    if (!VerifyArchiveRecord(archive_path, Item.Record)) VerifyArchiveChecksum(archive_path);
  }
  // Read before the archive is opened, which shares it with no one.
  const int64_t decoded_size = StatedDecodedSize(archive_path);
  {
    std::unique_ptr<MyStreamFilter> archive;
    StringList table;
    {
      PhaseScope phase(times_, Phase::kDecode);
      archive = OpenArchiveFile(archive_path);
      NamingTheArchive(archive_path, [&] { ReadFileList(table, *archive); });
    }
    RefuseTooLongPaths(dest, table);
    RefuseLinksOnTheWay(dest, table);
    EarlierInstallation earlier;
    {
      PhaseScope phase(times_, Phase::kJournal);
      // The entries as a killed run left them give the replay its roots;
      // as the replay leaves them, what this run takes over.
      auto plan = [&] {
        return PlanTakeOver(FindInstalledEntries(Item.Info.PGroup), Item.Scope, dest,
                            Item.Info.PGroup);
      };
      RecoverAbandonedRuns(dest, plan().folders);
      take_over_ = plan();
      RefuseWhatDoesNotFit(dest, table, decoded_size);
      journal_ = std::make_unique<RollbackJournal>(dest, std::move(table));
      // Read before this run's log takes its place.
      earlier = ReadEarlierInstallation(dest, Item.Info.PGroup);
    }
    const StringList& names = journal_->names();
    if (!earlier.notice.empty()) AddNotice(earlier.notice);
    for (const std::string& notice : earlier.passed_over) AddNotice(notice);

    std::string log = JoinPath(dest, "install.log");
    if (!ExtractFilePath(log).empty()) {
      PhaseScope phase(times_, Phase::kFolders);
      MakeFolders(ExtractFilePath(log), &made_dirs_);
    }
    // An empty destination fails in LogCreate, before anything is kept.
    if (!ExtractFilePath(log).empty()) {
      PhaseScope phase(times_, Phase::kJournal);
      journal_->KeepBeforeWrite(log);
    }
    {
      PhaseScope phase(times_, Phase::kLog);
      LogCreate(log, Item.Info.PGroup);
    }
    log_path_ = log;
    log_open_ = true;

    {
      PhaseScope phase(times_, Phase::kJournal);
      RemoveWhatThisVersionLacks(dest, names, earlier.entries);
    }
    NamingTheArchive(archive_path, [&] { InstallFiles(dest, names, *archive); });
    log_open_ = false;
    {
      PhaseScope phase(times_, Phase::kLog);
      LogFinish();
    }
    // Before the stop flag's last reading, so that a stop from here on
    // puts the earlier installations back with everything else.
    TakeOverEarlier(dest);
  }
  if (Terminated()) {
    Rollback(dest);
    stopped_ = true;
    return;
  }
  Step(InstallStep::kStopFlagRead);
  // Planned before the entry: a failure after it deletes the files that
  // were to be moved in, so the plans come to nothing.
  for (const std::string& path : journal_->HandOver(next_)) {
    AddNotice("In use, replaced at the next start of Windows: " + path);
    restart_needed_ = true;
  }
  RegisterUninstaller(dest);
  PhaseScope phase(times_, Phase::kFinish);
  // Deletions cannot be taken back: they are planned once nothing can fail.
  DeleteHeldAtNextStart(lacking_held_);
  for (const std::string& path : journal_->Discard(next_)) {
    AddNotice("In use, deleted at the next start of Windows: " + path);
  }
  FinishUpgrade(dest);
  FinishTakeOver();
}

void Installer::DeleteHeldAtNextStart(const StringList& paths) {
  for (const std::string& path : paths) {
    if (next_.Delete(path)) {
      AddNotice("In use, deleted at the next start of Windows: " + path);
      restart_needed_ = true;
      going_.push_back(path);
    } else {
      AddNotice("In use, and its deletion could not be planned, so it stays: " + path);
    }
  }
}

void Installer::RefuseTooLongPaths(const std::string& dest, const StringList& names) const {
  Env& env = Env::Default();
  for (const std::string& name : names) {
    const std::string path = JoinPath(dest, name);
    // No code page spells a character in less than a byte.
    if (path.size() <= static_cast<size_t>(kMaxInstallPath)) continue;
    const size_t length = env.SystemLength(path);
    if (length > static_cast<size_t>(kMaxInstallPath)) {
      Throw<Exception>("The path " + ShortForMessage(path) + " is " + std::to_string(length) +
                       " characters long; Windows allows at most " +
                       std::to_string(kMaxInstallPath) + ": choose a shorter destination folder");
    }
  }
}

void Installer::RefuseLinksOnTheWay(const std::string& dest, const StringList& names) const {
  const std::string link = FirstLinkOnTheWay(Env::Default().FullPath(dest), names);
  if (link.empty()) return;
  Throw<Exception>("Cannot install below " + link +
                   ": it is a link or junction, and the files written through it would land "
                   "outside the destination folder");
}

void Installer::RefuseWhatDoesNotFit(const std::string& dest, const StringList& names,
                                     int64_t decoded_size) const {
  if (decoded_size < 0) return;
  // The layout's bytes less the count, the names and the size fields: the
  // bodies, every one of which becomes a file. An earlier version's files
  // only go aside until the end, so they free nothing meanwhile.
  int64_t needed = decoded_size - 4;
  for (const std::string& name : names) needed -= 8 + static_cast<int64_t>(name.size());
  if (needed <= 0) return;
  Env& env = Env::Default();
  std::string existing = WithoutTrailingSeparators(dest);
  while (!existing.empty() && !env.DirectoryExists(existing)) existing = ParentFolder(existing);
  if (existing.empty()) return;
  const int64_t free = env.FreeSpace(existing);
  if (free < 0 || free >= needed) return;
  Throw<Exception>("Not enough space on the disk of " + dest + ": the files need " +
                   DescribeBytes(needed) + ", only " + DescribeBytes(free) + " are free");
}

void Installer::RemoveWhatThisVersionLacks(const std::string& dest, const StringList& names,
                                           const StringList& earlier) {
  if (earlier.empty()) return;
  StringList ours = {JoinPath(dest, "install.log"), JoinPath(dest, "uninstall.exe")};
  for (const std::string& name : names) ours.push_back(JoinPath(dest, name));
  const std::string group_dir = JoinPath(GetProgramsFolder(), Item.Info.PGroup);
  for (int32_t i = 0; i < Item.LinkCount; ++i) {
    ours.push_back(JoinPath(group_dir, Item.LinkNames[i]) + ".lnk");
  }
  if (!desktop_.empty()) {
    for (const std::string& path : DesktopShortcutPaths(Item, desktop_)) ours.push_back(path);
  }
  removed_ = MoveAsideLacking(earlier, ours);
}

StringList Installer::MoveAsideLacking(const StringList& earlier, const StringList& ours) {
  // The journal's own folder is never the earlier version's, whatever a
  // log from outside says.
  Env& env = Env::Default();
  const std::string backups = journal_->folder().empty() ? "" : env.FullPath(journal_->folder());
  StringList moved;
  for (const std::string& path : FilesTheNewVersionLacks(earlier, ours)) {
    if (!backups.empty() && IsPathInside(env.FullPath(path), backups)) continue;
    // Moved aside and nothing written in its place: gone unless the run
    // is undone. One that a running program holds stays until the next
    // start.
    if (journal_->KeepBeforeWrite(path) != path) lacking_held_.push_back(path);
    moved.push_back(path);
  }
  return moved;
}

void Installer::TakeOverEarlier(const std::string& dest) {
  StringList ours = logged_;
  ours.push_back(JoinPath(dest, "install.log"));
  ours.push_back(JoinPath(dest, "uninstall.exe"));
  for (const std::string& folder : take_over_.folders) {
    const std::string link = LinkOnTheWayTo(folder);
    if (!link.empty()) {
      AddNotice(PassedOverThroughLink(folder, link));
      continue;
    }
    const EarlierInstallation earlier = ReadEarlierInstallation(folder, Item.Info.PGroup);
    if (!earlier.notice.empty()) AddNotice(earlier.notice);
    for (const std::string& notice : earlier.passed_over) AddNotice(notice);
    // Without a log of this application nothing there is known to be its.
    if (!earlier.counts) continue;
    StringList theirs = earlier.entries;
    theirs.push_back(JoinPath(folder, "install.log"));
    theirs.push_back(JoinPath(folder, "uninstall.exe"));
    taken_.emplace_back(folder, MoveAsideLacking(theirs, ours));
  }
}

void Installer::FinishTakeOver() {
  Env& env = Env::Default();
  for (const auto& [folder, moved] : taken_) {
    RemoveFoldersLeftEmpty(moved, folder, Item.Info.PGroup);
    env.RemoveFolder(folder);
    for (const std::string& dir : RemoveFoldersAtNextStart(folder, going_, next_)) {
      AddNotice("In use, deleted at the next start of Windows: " + dir);
      restart_needed_ = true;
    }
    AddNotice("Took over the earlier installation of " + Item.Info.PGroup + " in " + folder +
              ": removed " + std::to_string(moved.size()) + " of its files and shortcuts" +
              (env.DirectoryExists(folder) ? "; the folder stays, as it holds files not of it."
                                           : " and its folder."));
    for (const std::string& path : moved) AddNotice("Removed: " + path);
  }
}

void Installer::RemoveUserEntry() {
  const InstallScope user = InstallScope::kUser;
  user_entry_backup_ = BackUpUninstallEntry(Item.Info.PGroup, user);
  // On the disk before the entry goes, so that a kill brings it back.
  journal_->KeepEntryBeforeWrite(Item.Info.PGroup, user_entry_backup_);
  user_entry_backed_up_ = true;
  DeleteUninstallEntry(Item.Info.PGroup, false, user);
  if (UninstallEntryExists(Item.Info.PGroup, user)) {
    Throw<ERegistryException>("Failed to delete the uninstall entry '" + Item.Info.PGroup +
                              "' of the current user");
  }
  AddNotice("Removed the current user's uninstall entry of " + Item.Info.PGroup +
            ": the installation for all users takes its place.");
}

void Installer::FinishUpgrade(const std::string& dest) {
  if (removed_.empty()) return;
  RemoveFoldersLeftEmpty(removed_, dest, Item.Info.PGroup);
  // What a held file or folder keeps: each top folder of the removed files
  // below dest.
  Env& env = Env::Default();
  const std::string full_dest = WithoutTrailingSeparators(env.FullPath(dest));
  StringList tops;
  for (const std::string& path : removed_) {
    const std::string full = env.FullPath(path);
    if (!IsPathInside(full, full_dest)) continue;
    const std::string relative = full.substr(full_dest.size() + 1);
    const size_t cut = relative.find_first_of("\\/");
    if (cut == std::string::npos) continue;
    const std::string top = JoinPath(full_dest, relative.substr(0, cut));
    if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
  }
  for (const std::string& top : tops) {
    for (const std::string& dir : RemoveFoldersAtNextStart(top, going_, next_)) {
      AddNotice("In use, deleted at the next start of Windows: " + dir);
      restart_needed_ = true;
    }
  }
  AddNotice("Upgraded the earlier installation of " + Item.Info.PGroup + ": removed " +
            std::to_string(removed_.size()) +
            " of its files and shortcuts that this version no longer has.");
}

void Installer::RecoverAbandonedRuns(const std::string& dest,
                                     const StringList& earlier_folders) {
  StringList roots{dest};
  roots.insert(roots.end(), earlier_folders.begin(), earlier_folders.end());
  const std::string programs = GetProgramsFolder();
  const std::string group_dir = JoinPath(programs, Item.Info.PGroup);
  // The group's folder is one the installer makes, never a link: one that
  // is (or lies below one) leads elsewhere and is no root.
  if (!programs.empty() && InstallPlaces(dest, Item.Info.PGroup).LinkOnTheWay(group_dir).empty()) {
    roots.push_back(group_dir);
  }
  // A killed run may have made this application's desktop shortcuts, or
  // moved aside files standing in their place; nothing else there is the
  // replay's business.
  const std::string desktop = GetDesktopFolder();
  const StringList desktop_files =
      desktop.empty() ? StringList() : DesktopShortcutPaths(Item, desktop);
  RollbackJournal::RecoverAbandoned(
      dest, roots, Item.Info.PGroup, [this](const std::string& line) { AddNotice(line); },
      desktop_files);
  for (const std::string& path : RollbackJournal::RemoveLeftovers(dest, next_)) {
    AddNotice("In use, deleted at the next start of Windows: " + path);
  }
}

void Installer::InstallFiles(const std::string& dest, const StringList& names, Stream& stream) {
  FileWriters writers([this](const std::string& path) { NoteWritten(path); });
  const int32_t n = static_cast<int32_t>(names.size());
  bool stopped = false;
  for (int32_t i = 0; i < n && !stopped; ++i) {
    std::string target = JoinPath(dest, names[i]);
    {
      PhaseScope phase(times_, Phase::kFolders);
      MakeFolders(ExtractFilePath(target), &made_dirs_);
    }
    std::string written_to;
    {
      PhaseScope phase(times_, Phase::kJournal);
      // A file a running program holds is written beside it.
      written_to = journal_->KeepBeforeWrite(target);
    }
    WriteFile(written_to, stream, writers);
    {
      PhaseScope phase(times_, Phase::kLog);
      LogAdd(target);
      logged_.push_back(target);
    }
    PhaseScope phase(times_, Phase::kProgress);
    OnProgress(FileProgress(i, n));
    stopped = Terminated();
  }
  {
    // The files still queued are written before a stop's undo too, which
    // then deletes them with the rest.
    PhaseScope phase(times_, Phase::kWrite);
    writers.Finish();
  }
  if (stopped) return;
  PhaseScope phase(times_, Phase::kShortcuts);
  CreateShortcuts(dest);
}

// A file of up to FileWriters::kMaxFileSize is decoded whole into the
// writers' arena and handed to their threads. A larger one is written here
// after them, unbuffered, in pieces of up to kBodyChunk.
void Installer::WriteFile(const std::string& target, Stream& stream, FileWriters& writers) {
  int32_t size = 0;
  {
    PhaseScope phase(times_, Phase::kDecode);
    size = ReadBodySize(stream);
  }
  if (static_cast<size_t>(size) <= FileWriters::kMaxFileSize) {
    FileWriters::Body body;
    {
      PhaseScope phase(times_, Phase::kWrite);  // waiting for room
      body = writers.Reserve(static_cast<size_t>(size));
    }
    {
      PhaseScope phase(times_, Phase::kDecode);
      if (size > 0) stream.ReadBuffer(body.data(), size);
    }
    installed_bytes_ += size;
    PhaseScope phase(times_, Phase::kWrite);
    writers.Write(target, std::move(body));
    return;
  }
  {
    PhaseScope phase(times_, Phase::kWrite);
    writers.Finish();
  }
  std::unique_ptr<RawFile> file;
  {
    PhaseScope phase(times_, Phase::kCreate);
    file = Env::Default().OpenFile(target, FileMode::kCreate);
    if (!file) Throw<EFCreateError>(target);
  }
  // From here on the file is ours, complete or not.
  NoteWritten(target);
  try {
    if (body_buffer_.empty()) body_buffer_.resize(kBodyChunk);
    for (int32_t left = size; left > 0;) {
      const int32_t n = std::min(left, kBodyChunk);
      {
        PhaseScope phase(times_, Phase::kDecode);
        stream.ReadBuffer(body_buffer_.data(), n);
      }
      PhaseScope phase(times_, Phase::kWrite);
      if (file->Write(body_buffer_.data(), n) != n) throw EWriteError();
      left -= n;
    }
    installed_bytes_ += size;
    PhaseScope phase(times_, Phase::kWrite);
    if (!file->Close()) throw EWriteError();
  } catch (const EWriteError& e) {
    throw WriteErrorOf(e, target);
  }
}

void Installer::NoteWritten(const std::string& path) {
  std::lock_guard<Mutex> hold(written_lock_);
  written_.push_back(path);
}

void Installer::CreateShortcuts(const std::string& dest) {
  for (int32_t i = 0; i < Item.LinkCount; ++i) {
    std::string target = JoinPath(dest, Item.LinkTargets[i]);
    // Looked up for every shortcut, as the folder may be changed meanwhile.
    std::string group_dir = JoinPath(GetProgramsFolder(), Item.Info.PGroup);
    std::string link = JoinPath(group_dir, Item.LinkNames[i]) + ".lnk";
    MakeFolders(ExtractFilePath(link), &made_group_dirs_);
    journal_->KeepBeforeWrite(link);
    CreateShortcut(target, link, "");
    NoteWritten(link);
    LogAdd(link);
    logged_.push_back(link);
  }
  CreateDesktopShortcuts(dest);
  Step(InstallStep::kShortcutsCreated);
}

// After the group's shortcuts, so that a medium without desktop shortcuts
// logs exactly what it always did.
void Installer::CreateDesktopShortcuts(const std::string& dest) {
  if (desktop_.empty()) return;
  for (int32_t i = 0; i < Item.LinkCount; ++i) {
    if (!LinkOnDesktop(Item, i)) continue;
    const std::string link = DesktopShortcutPath(Item, i, desktop_);
    journal_->KeepBeforeWrite(link);
    CreateShortcut(JoinPath(dest, Item.LinkTargets[i]), link, "");
    NoteWritten(link);
    LogAdd(link);
    logged_.push_back(link);
  }
}

void Installer::RegisterUninstaller(const std::string& dest) {
  {
    PhaseScope phase(times_, Phase::kUninstaller);
    CopyUninstaller(JoinPath(dest, "uninstall.exe"));
  }
  Step(InstallStep::kUninstallerCopied);

  PhaseScope phase(times_, Phase::kRegistry);
  entry_backup_ = BackUpUninstallEntry(Item.Info.PGroup, Item.Scope);
  entry_backed_up_ = true;
  // On the disk before the entry changes, so that a kill from here on
  // still gets the earlier entry back.
  journal_->KeepEntryBeforeWrite(Item.Info.PGroup, entry_backup_);
  UninstallEntryFacts facts;
  facts.uninstaller = uninstaller_path_;
  // The copy was checked against the program's size, so that size is right.
  facts.installed_bytes = installed_bytes_ + Env::Default().FileSize(uninstaller_path_);
  facts.install_date = TodayAsInstallDate();
  WriteUninstallEntry(Item, facts);
  if (take_over_.user_entry_goes) RemoveUserEntry();
  Step(InstallStep::kEntryWritten);
  // A removal of an earlier installation here may have left its
  // uninstall.exe and the folder to be deleted at the next start; that
  // would take the new uninstall.exe with it. Done last, so that an
  // installation failing before it leaves the earlier plans as they were.
  // A removal that met held files left them to be deleted at the next
  // start too; this installation's files stand there now.
  StringList paths = logged_;
  paths.push_back(uninstaller_path_);
  paths.push_back(JoinPath(dest, "install.log"));
  paths.push_back(WithoutTrailingSeparators(dest));
  next_.Cancel(paths);
}

// A truncated uninstall.exe could never remove the application, so the copy
// is made under a scratch name, checked, and only then put in place.
void Installer::CopyUninstaller(const std::string& path) {
  Env& env = Env::Default();
  const std::string program = env.ExePath();
  const std::string scratch = journal_->ScratchPath("uninstall.exe");
  const int64_t size = env.FileSize(program);
  if (!env.CopyFileTo(program, scratch) || size < 0 || env.FileSize(scratch) != size) {
    env.RemoveFile(scratch);
    Throw<Exception>("Cannot copy the uninstaller to " + path);
  }
  journal_->KeepBeforeWrite(path);
  if (!env.MoveFileTo(scratch, path)) {
    env.RemoveFile(scratch);
    Throw<Exception>("Cannot copy the uninstaller to " + path);
  }
  uninstaller_path_ = path;
}

void Installer::Rollback(const std::string& dest) {
  LogOpen(JoinPath(dest, "install.log"));
  LogDeleteFiles();
  Undo(true);
}

void Installer::Undo(bool keep_group_folder) {
  if (undone_) return;
  undone_ = true;
  Env& env = Env::Default();
  if (log_open_) {
    log_open_ = false;
    try {
      LogFinish();
    } catch (const std::exception&) {
      // The log is deleted next; the first failure is the one reported.
    }
  }
  for (auto it = written_.rbegin(); it != written_.rend(); ++it) env.RemoveFile(*it);
  if (!log_path_.empty()) env.RemoveFile(log_path_);
  if (!uninstaller_path_.empty()) env.RemoveFile(uninstaller_path_);

  // Everything is tried; the first thing that would not go back is named.
  std::string not_undone;
  if (entry_backed_up_) {
    try {
      RestoreUninstallEntry(Item.Info.PGroup, entry_backup_);
    } catch (const std::exception& e) {
      not_undone = e.what();
    }
  }
  if (user_entry_backed_up_) {
    try {
      RestoreUninstallEntry(Item.Info.PGroup, user_entry_backup_);
    } catch (const std::exception& e) {
      if (not_undone.empty()) not_undone = e.what();
    }
  }
  if (journal_) {
    try {
      journal_->Restore();
    } catch (const std::exception& e) {
      if (not_undone.empty()) not_undone = e.what();
    }
  }
  // Innermost first; a folder that still holds something stays.
  if (!keep_group_folder) {
    for (auto it = made_group_dirs_.rbegin(); it != made_group_dirs_.rend(); ++it) {
      env.RemoveFolder(*it);
    }
  }
  for (auto it = made_dirs_.rbegin(); it != made_dirs_.rend(); ++it) env.RemoveFolder(*it);
  if (!not_undone.empty()) Throw<Exception>(not_undone);
}

void Installer::MakeFolders(const std::string& dir, std::vector<std::string>* made) {
  // Files come folder by folder: one that stood or was made before needs
  // no second look.
  if (ready_dirs_.count(dir)) return;
  Env& env = Env::Default();
  std::vector<std::string> missing;
  for (std::string d = WithoutTrailingSeparators(dir); !d.empty() && !env.DirectoryExists(d);
       d = ParentFolder(d)) {
    missing.push_back(d);
  }
  // A folder that cannot be made is not reported here; creating the file
  // in it fails and says so.
  if (ForceDirectories(dir)) ready_dirs_.insert(dir);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!env.DirectoryExists(*it)) continue;
    made->push_back(*it);
    if (journal_) journal_->NoteMadeFolder(*it);
  }
}
