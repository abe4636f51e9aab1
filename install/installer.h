// The worker thread that installs one application: unpacks its archive into
// the destination folder, creates its shortcuts, keeps the install log, and
// then either registers the uninstaller or, after a stop request, rolls back.
//
// Progress goes to the progress event on the worker thread: 0..99 after each
// file (the share of files written before it, rounded half to even, held at
// 99), then 100 exactly once, last, whatever happened.
//
// The stop request (Terminate) is read after each file's progress report and
// once after the log is finished. A stop during the files ends the file loop
// after the file in progress (and the files handed to the writing threads,
// install/file_writers.h) and creates no shortcut; a stop during the
// shortcuts lets them all be created. Either way everything the log lists is
// deleted again, with the log and the folders this run made for the
// destination; the program group's folder stays. A request that comes after
// the last reading changes nothing: the installation is complete, and
// Stopped() says false.
//
// Nothing that was there before is lost: before a file, the log, a shortcut
// or uninstall.exe is written over an existing file, that file is moved
// aside (RollbackJournal), and before the uninstall entry is written its
// values are remembered, in memory and in the journal on disk. A stop or a failure puts all of it back, so the
// destination, the shortcuts and the entry are as they were before the run;
// success discards the backups. uninstall.exe is copied under a scratch name,
// checked against the program's size and only then renamed into place; a
// copy that fails is a failure of the installation. Deletions at the next
// start of Windows that name uninstall.exe or the destination (left by an
// earlier removal) are cancelled last (NextStart::Cancel).
//
// The item's Scope decides where the uninstall entry goes (UninstallRoot)
// and how held files wait for the next start (NextStartOf). A relative
// destination is refused before anything is written, whatever the scope:
// the app layer has made a per-user medium's relative dest a full path.
//
// Before anything is written the program group and the shortcut names are
// checked: the group names a registry key below the Uninstall key and a
// folder below the Programs folder, a shortcut name a file below that
// folder, so none may be empty, absolute, hold a drive, a ':' or a "..".
// So are the archive's names (ReadFileList), every path they make below the
// destination against the system's limit (kMaxInstallPath characters), and,
// for an archive that states its decoded size, the free space on the
// destination's disk against what its files need. Damage the decoder finds
// later, while files are written, is reported naming the archive, and a
// write that fails names its file and the space left on its disk.
//
// Shortcuts marked for the desktop (install/desktop_shortcuts.h) are made
// there too after the group's, when Item.DesktopLinks; they are logged,
// kept in the journal and undone like the group's shortcuts, and a killed
// run's replay may touch them and nothing else on the desktop. A desktop
// folder that is not known, or two desktop shortcuts of one name, are
// refused before anything is written.
//
// Installing over an earlier installation of the same application (an
// install.log in the destination that names the same program group) is an
// upgrade: the earlier version's files and shortcuts that this version does
// not write are moved aside through the journal before the first file is
// written, like every replaced file, so a stop, a failure or a killed run
// puts them back; success discards them and removes the folders of theirs
// that were left empty, so the folder is as a fresh installation of this
// version leaves it. Only entries inside the destination and the group's
// folder are touched. An earlier log that cannot be read or names another
// group is left alone, and a notice says so (Notices).
//
// An earlier installation of the same application that its entry (the
// machine's or the current user's) places in another folder is taken over
// (take_over.h): after the files and shortcuts, and before the stop flag's
// last reading, the files its own install.log lists (its folder and the
// group's folder only, no link followed) and its install.log and
// uninstall.exe go aside through the journal, like the files an upgrade
// removes; success removes its folders left empty, the folder itself too.
// An installation for the machine deletes the current user's entry of the
// application after writing its own, its values kept so that a failure
// puts it back. A journal replay reaches the earlier folders too.
//
// Files that running programs hold: one that can be moved aside (a running
// program's file) is replaced at once and its backup deleted at the next
// start of Windows; one that cannot is written beside it in the backup
// folder and moved in at the next start, and an earlier version's file or
// folder that stays held is deleted then (RestartNeeded, and a notice per
// path). Nothing is planned before the run can no longer fail, so a
// failure puts everything back as before. Deletions that an earlier
// removal planned for the paths this run writes are cancelled with those
// of uninstall.exe, and a backup folder an earlier successful run left is
// removed first (RollbackJournal::RemoveLeftovers).
//
// A failure does not end the thread silently: the installer keeps the
// message, finishes the log, deletes every file and shortcut it wrote (also
// one written only in part), the log and the uninstaller copy, puts back
// what it had moved aside and the uninstall entry as it was, removes the
// folders it created where they are empty, and reports 100; the owner then
// asks Failed(). Should something not go back, the message says so too.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/app_list.h"
#include "install/next_start.h"
#include "install/phase_times.h"
#include "install/rollback_journal.h"
#include "install/take_over.h"
#include "install/uninstall_entry_backup.h"
#include "platform/stream.h"
#include "platform/mutex.h"
#include "platform/thread.h"

class FileWriters;

// Receives the progress, 0..100, on the installer's thread; it must only
// store the value.
using TProgressEvent = std::function<void(int32_t)>;

// The points of an installation after its files, in their order: where a
// stop request that arrives then still takes effect, and where it no
// longer does.
enum class InstallStep {
  kShortcutsCreated,   // the last shortcut is made; the stop flag is still to be read
  kStopFlagRead,       // the flag was read for the last time and was not set
  kUninstallerCopied,  // uninstall.exe is in place
  kEntryWritten,       // the uninstall entry is written; the backups go next
};
// Receives each step on the installer's thread, as it is reached.
using InstallStepEvent = std::function<void(InstallStep)>;

class Installer : public Thread {
 public:
  // Copies item and starts running at once. program_dir is the folder the
  // archive name is relative to (the program's own folder).
  // on_step, when given, sees the steps after the files.
  Installer(const AppItem& item, TProgressEvent on_progress, std::string program_dir,
            InstallStepEvent on_step = {});
  // Waits for the work to end.
  ~Installer() override;

  // Valid once 100 has been reported.
  bool Failed() const;
  std::string FailureMessage() const;
  // What the owner should pass on to the run's trace (an earlier log left
  // alone, the earlier files an upgrade removed), in order. Valid once 100
  // has been reported.
  StringList Notices() const;
  // Whether a stop request took effect and the installation was rolled
  // back. False when it came after the flag's last reading: the
  // application is then installed.
  bool Stopped() const { return stopped_; }
  // Whether files of the installation wait for the next start of Windows
  // to be replaced or deleted, as running programs held them (the notices
  // name each). Valid once 100 has been reported.
  bool RestartNeeded() const { return restart_needed_; }

  // The progress reported after file i (0-based) of n.
  static int32_t FileProgress(int32_t i, int32_t n);

 protected:
  void Execute() override;

 private:
  void RefuseUnsafeNames() const;
  void Install();
  // A path of the archive's files that the system's calls cannot take.
  void RefuseTooLongPaths(const std::string& dest, const StringList& names) const;
  // A folder on the way to one of the archive's files that is a link or
  // junction (one planted in an earlier installation's folder): files
  // written, and files there moved aside, through it would land anywhere.
  void RefuseLinksOnTheWay(const std::string& dest, const StringList& names) const;
  // Files that the disk of dest cannot hold (archives that state their
  // decoded size: decoded_size, or -1).
  void RefuseWhatDoesNotFit(const std::string& dest, const StringList& names,
                            int64_t decoded_size) const;
  // First of all: puts back what an earlier run into dest, whose process
  // was killed, replaced (the uninstall entry too), and deletes what it
  // created; the notices say what was done.
  // earlier_folders: those of earlier installations this one takes over.
  void RecoverAbandonedRuns(const std::string& dest, const StringList& earlier_folders);
  // Moves aside what the earlier installation wrote and this one will not.
  void RemoveWhatThisVersionLacks(const std::string& dest, const StringList& names,
                                  const StringList& earlier);
  // Moves aside, of earlier, what this run does not write (ours); returns
  // what went.
  StringList MoveAsideLacking(const StringList& earlier, const StringList& ours);
  // Moves aside the earlier installations in other folders (take_over_).
  void TakeOverEarlier(const std::string& dest);
  // After success: removes their folders left empty and says what went.
  void FinishTakeOver();
  void RemoveUserEntry();
  // After success: removes the folders that moving aside left empty and
  // says what the upgrade removed.
  void FinishUpgrade(const std::string& dest);
  void AddNotice(const std::string& notice);
  void DeleteHeldAtNextStart(const StringList& paths);
  void InstallFiles(const std::string& dest, const StringList& names, Stream& stream);
  void WriteFile(const std::string& target, Stream& stream, FileWriters& writers);
  // Adds path to written_; called from the writers' threads too.
  void NoteWritten(const std::string& path);
  void CreateShortcuts(const std::string& dest);
  void CreateDesktopShortcuts(const std::string& dest);
  void RegisterUninstaller(const std::string& dest);
  void CopyUninstaller(const std::string& path);
  void Rollback(const std::string& dest);
  // Keeps the message and undoes what was written.
  void Fail(const std::string& message);
  // Deletes what this run wrote and puts back what it replaced, once; the
  // folders it made for the shortcuts go too unless keep_group_folder (a
  // stop keeps the program group's folder, a failure leaves nothing).
  // Raises when something could not be put back, after trying everything.
  void Undo(bool keep_group_folder = false);
  // ForceDirectories that remembers in made which folders were missing before.
  void MakeFolders(const std::string& dir, std::vector<std::string>* made);
  void Step(InstallStep step) {
    if (OnStep) OnStep(step);
  }

  TProgressEvent OnProgress;
  InstallStepEvent OnStep;
  AppItem Item;
  std::string program_dir_;
  // Where the desktop shortcuts go; "" when this run makes none.
  std::string desktop_;

  mutable Mutex failure_lock_;
  bool failed_ = false;
  std::string failure_message_;
  StringList notices_;

  // What this installation has put on the machine, for undoing a failure.
  bool log_open_ = false;
  std::string log_path_;                 // set once the log was created
  Mutex written_lock_;
  std::vector<std::string> written_;     // files and shortcuts, in order of creation
  std::vector<std::string> made_dirs_;   // for the destination, outermost first
  std::vector<std::string> made_group_dirs_;  // for the shortcuts, outermost first
  std::atomic<bool> stopped_{false};
  std::vector<std::string> removed_;     // the earlier version's, moved aside
  TakeOverPlan take_over_;
  // Per earlier folder taken over: what of it was moved aside.
  std::vector<std::pair<std::string, StringList>> taken_;
  bool user_entry_backed_up_ = false;
  UninstallEntryBackup user_entry_backup_;
  StringList lacking_held_;  // of removed_, those held and so not moved aside
  StringList logged_;        // the files and shortcuts the log lists
  StringList going_;         // deleted at the next start
  // Held files go to the next start of the installation's scope: the
  // machine's pending renames, or the user's RunOnce commands.
  NextStart& next_;
  std::atomic<bool> restart_needed_{false};
  std::string uninstaller_path_;         // set once the copy is in place
  bool entry_backed_up_ = false;
  UninstallEntryBackup entry_backup_;
  std::unique_ptr<RollbackJournal> journal_;  // from the name table on
  bool undone_ = false;
  int64_t installed_bytes_ = 0;  // the bodies written, for the uninstall entry
  static constexpr int32_t kBodyChunk = 1 << 20;
  std::vector<char> body_buffer_;  // the bodies pass through it
  std::set<std::string> ready_dirs_;  // folders known to stand, as MakeFolders was given them
  PhaseTimes times_;
};
