#include "install/installer.h"

#include <algorithm>
#include <memory>

#include "install/archive_checksum.h"
#include "install/archive_record.h"
#include "install/earlier_installation.h"
#include "install/install_log.h"
#include "install/package_archive.h"
#include "install/pending_deletions.h"
#include "install/phase_times.h"
#include "install/uninstall_entry.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/names.h"
#include "stream/archive_coding.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
#include "sys/shell_unit.h"

namespace {

std::string ParentFolder(const std::string& dir) {
  size_t cut = dir.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : dir.substr(0, cut);
}

}  // namespace

Installer::Installer(const AppItem& item, TProgressEvent on_progress, std::string program_dir,
                     InstallStepEvent on_step)
    : OnProgress(std::move(on_progress)),
      OnStep(std::move(on_step)),
      Item(item),
      program_dir_(std::move(program_dir)) {
  if (!OnProgress) OnProgress = [](int32_t) {};
  Start();
}

Installer::~Installer() { WaitFor(); }

bool Installer::Failed() const {
  std::lock_guard<std::mutex> hold(failure_lock_);
  return failed_;
}

std::string Installer::FailureMessage() const {
  std::lock_guard<std::mutex> hold(failure_lock_);
  return failure_message_;
}

StringList Installer::Notices() const {
  std::lock_guard<std::mutex> hold(failure_lock_);
  return notices_;
}

void Installer::AddNotice(const std::string& notice) {
  std::lock_guard<std::mutex> hold(failure_lock_);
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
  std::lock_guard<std::mutex> hold(failure_lock_);
  failed_ = true;
  failure_message_ = full;
}

void Installer::RefuseUnsafeNames() const {
  const std::string& group = Item.Info.PGroup;
  std::string reason = UnsafeRelativePathReason(group);
  if (!reason.empty()) {
    throw Exception("Unsafe program group \"" + group + "\" (" + reason +
                    "): it names the uninstall registry key and the folder of the shortcuts");
  }
  int32_t links = std::max(Item.LinkCount, 0);
  if (Item.LinkTargets.size() < static_cast<size_t>(links) ||
      Item.LinkNames.size() < static_cast<size_t>(links)) {
    throw Exception("The application lists " + std::to_string(links) +
                    " shortcuts but fewer targets or names");
  }
  for (int32_t i = 0; i < links; ++i) {
    const std::string& name = Item.LinkNames[i];
    reason = UnsafeRelativePathReason(name);
    if (!reason.empty()) {
      throw Exception("Unsafe shortcut name \"" + name + "\" (" + reason +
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
  {
    std::unique_ptr<MyStreamFilter> archive;
    StringList names;
    {
      PhaseScope phase(times_, Phase::kDecode);
      archive = OpenArchiveFile(archive_path);
      ReadFileList(names, *archive);
    }
    EarlierInstallation earlier;
    {
      PhaseScope phase(times_, Phase::kJournal);
      RecoverAbandonedRuns(dest);
      journal_ = std::make_unique<RollbackJournal>(dest, names);
      // Read before this run's log takes its place.
      earlier = ReadEarlierInstallation(dest, Item.Info.PGroup);
    }
    if (!earlier.notice.empty()) AddNotice(earlier.notice);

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
    InstallFiles(dest, names, *archive);
    log_open_ = false;
    PhaseScope phase(times_, Phase::kLog);
    LogFinish();
  }
  if (Terminated()) {
    Rollback(dest);
    stopped_ = true;
    return;
  }
  Step(InstallStep::kStopFlagRead);
  RegisterUninstaller(dest);
  PhaseScope phase(times_, Phase::kFinish);
  journal_->Discard();
  FinishUpgrade(dest);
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
  // The journal's own folder is never the earlier version's, whatever a
  // log from outside says.
  Env& env = Env::Default();
  const std::string backups = journal_->folder().empty() ? "" : env.FullPath(journal_->folder());
  for (const std::string& path : FilesTheNewVersionLacks(earlier, ours)) {
    if (!backups.empty() && IsPathInside(env.FullPath(path), backups)) continue;
    // Moved aside and nothing written in its place: gone unless the run
    // is undone.
    journal_->KeepBeforeWrite(path);
    removed_.push_back(path);
  }
}

void Installer::FinishUpgrade(const std::string& dest) {
  if (removed_.empty()) return;
  RemoveFoldersLeftEmpty(removed_, dest, Item.Info.PGroup);
  AddNotice("Upgraded the earlier installation of " + Item.Info.PGroup + ": removed " +
            std::to_string(removed_.size()) +
            " of its files and shortcuts that this version no longer has.");
}

void Installer::RecoverAbandonedRuns(const std::string& dest) {
  StringList roots{dest};
  const std::string programs = GetProgramsFolder();
  if (!programs.empty()) roots.push_back(JoinPath(programs, Item.Info.PGroup));
  RollbackJournal::RecoverAbandoned(dest, roots);
}

void Installer::InstallFiles(const std::string& dest, const StringList& names, Stream& stream) {
  const int32_t n = static_cast<int32_t>(names.size());
  for (int32_t i = 0; i < n; ++i) {
    std::string target = JoinPath(dest, names[i]);
    {
      PhaseScope phase(times_, Phase::kFolders);
      MakeFolders(ExtractFilePath(target), &made_dirs_);
    }
    {
      PhaseScope phase(times_, Phase::kJournal);
      journal_->KeepBeforeWrite(target);
    }
    WriteFile(target, stream);
    {
      PhaseScope phase(times_, Phase::kLog);
      LogAdd(target);
    }
    PhaseScope phase(times_, Phase::kProgress);
    OnProgress(FileProgress(i, n));
    if (Terminated()) return;
  }
  PhaseScope phase(times_, Phase::kShortcuts);
  CreateShortcuts(dest);
}

// The body goes to the file unbuffered, in pieces of up to kBodyChunk: one
// write for most files, few for large ones, and no buffer made per file.
void Installer::WriteFile(const std::string& target, Stream& stream) {
  int32_t size = 0;
  {
    PhaseScope phase(times_, Phase::kDecode);
    size = ReadBodySize(stream);
  }
  std::unique_ptr<RawFile> file;
  {
    PhaseScope phase(times_, Phase::kCreate);
    file = Env::Default().OpenFile(target, FileMode::kCreate);
    if (!file) throw EFCreateError(target);
  }
  // From here on the file is ours, complete or not.
  written_.push_back(target);
  if (size > 0 && body_buffer_.empty()) body_buffer_.resize(kBodyChunk);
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
    written_.push_back(link);
    LogAdd(link);
  }
  Step(InstallStep::kShortcutsCreated);
}

void Installer::RegisterUninstaller(const std::string& dest) {
  {
    PhaseScope phase(times_, Phase::kUninstaller);
    CopyUninstaller(JoinPath(dest, "uninstall.exe"));
  }
  Step(InstallStep::kUninstallerCopied);

  PhaseScope phase(times_, Phase::kRegistry);
  entry_backup_ = BackUpUninstallEntry(Item.Info.PGroup);
  entry_backed_up_ = true;
  UninstallEntryFacts facts;
  facts.uninstaller = uninstaller_path_;
  // The copy was checked against the program's size, so that size is right.
  facts.installed_bytes = installed_bytes_ + Env::Default().FileSize(uninstaller_path_);
  facts.install_date = TodayAsInstallDate();
  WriteUninstallEntry(Item, facts);
  Step(InstallStep::kEntryWritten);
  // A removal of an earlier installation here may have left its
  // uninstall.exe and the folder to be deleted at the next start; that
  // would take the new uninstall.exe with it. Done last, so that an
  // installation failing before it leaves the earlier plans as they were.
  CancelPendingDeletions({uninstaller_path_, WithoutTrailingSeparators(dest)});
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
    throw Exception("Cannot copy the uninstaller to " + path);
  }
  journal_->KeepBeforeWrite(path);
  if (!env.MoveFileTo(scratch, path)) {
    env.RemoveFile(scratch);
    throw Exception("Cannot copy the uninstaller to " + path);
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
  if (!not_undone.empty()) throw Exception(not_undone);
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
