// What an installation replaces, kept aside so that a stop or a failure can
// put it back: before the installer writes a path where a file already
// stands (an earlier installation's file, its install.log, uninstall.exe, a
// shortcut, a user's own file), the journal moves that file into a hidden
// backup folder inside the destination. The move is a rename on the same
// volume (a copy only for a shortcut on another volume), so keeping costs
// no space and no time worth naming.
//
// The backup folder and its files are the journal's alone: the installer
// never logs them, and Restore and Discard remove them again. The folder's
// name is chosen so that it is neither an existing entry of the destination
// nor the first folder of any name the installation will write.
//
// From the first file moved aside on, the folder also holds the journal on
// disk (journal_file.h): every path this run replaces or creates, written
// before the change. A run that never reaches Restore or Discard (its
// process killed, the power lost) is undone by RecoverAbandoned at the start
// of the next installation into the same folder.
//
// Used by one thread, the installer's.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "install/journal_file.h"
#include "install/next_start.h"
#include "sys/string_list.h"

class RollbackJournal {
 public:
  // dest: the destination folder. names: the relative names the
  // installation will write below it (the archive's names), which the
  // journal keeps for the run: the installer moves its list in and reads
  // it back through names(), so that the name table is held once.
  RollbackJournal(std::string dest, StringList names);

  const StringList& names() const { return names_; }

  // Receives one line for the run's trace per thing a replay did.
  using Tell = std::function<void(const std::string& line)>;

  // Undoes what runs that never ended left in backup folders of dest: in
  // the reverse order of their journals, every file they created is deleted
  // and every file they replaced is put back, and the uninstall entry of
  // group (the machine's, or the current user's that a take-over deleted)
  // gets back the values it had before (or goes, when it did not exist). Only paths inside one of roots (the destination and the program
  // group's folder, the places an installation writes, and the folders of
  // earlier installations it takes over) or inside the folder that an entry
  // of group the journal puts back names (installed_entry.h: a killed
  // take-over moved that earlier installation's files aside), backups
  // inside the folder itself and the entry of group are touched, since the
  // journal is a file anyone who may write to dest could change; the
  // backup of a record passed over stays in the folder. Replay acts on no
  // path through a link or junction below its root, and a drive or a share
  // root is never a root. tell gets a line for every file put back or
  // removed, the entry put back or removed, and every record passed over,
  // so that a journal no one expected is not replayed unseen. A journal that is not the
  // current user's own, or that others may change (Env::PrivateToUser), is
  // not replayed: it is renamed "journal-set-aside" and Exception says
  // where it is. A backup file the journal does not name stays, and
  // Exception names it (its record may have been lost; it may be the only
  // copy). A replayed journal is deleted, with the rest of the folder's
  // files and the folder if nothing stays in it, so it is never replayed
  // over a later installation. When a backup or the entry cannot go back,
  // its folder and journal stay as they are for the next run, and
  // Exception names the first such file as Restore does, or the registry's
  // error. Folders without a journal are left alone, but for those
  // RemoveLeftovers removes.
  // files: single files outside the roots that a replay may touch too (the
  // desktop shortcuts of the installation), each only as itself and not
  // when it is a link or junction; nothing else in their folders.
  static void RecoverAbandoned(const std::string& dest, const StringList& roots,
                               const std::string& group, const Tell& tell,
                               const StringList& files = {});

  // Removes the backup folders of dest (named as this class names them, no
  // link) that a successful run left behind: Discard marks such a folder
  // before it empties it, so a folder that a kill or a held file kept from
  // going is told apart from one whose journal was set aside or whose
  // backups a replay kept. Every file in it is deleted, then the folder;
  // what a running program holds, and the folder and mark after it, are
  // handed to next. Pending deletions of the paths of a folder gone now are
  // cancelled, so that they cannot take a later run's backups. Returns what
  // was handed over.
  static StringList RemoveLeftovers(const std::string& dest, NextStart& next);

  // To be called before the installation writes or replaces path. The first
  // time a path is named and a file stands there, the file is moved aside,
  // and with it the files standing at the next names of the archive (below
  // dest, in the order given to the constructor), so that one flush of the
  // journal file to the disk covers several moves: every move's record is
  // on the disk before the move. Later calls for the same path ('/' against
  // '\' aside) do nothing, as whatever stands there then is this run's own;
  // so do calls for another letter case of it, unless the folder tells the
  // two apart (a case-sensitive folder), where each is kept. Raises
  // Exception "Cannot move <path> aside to <backup>" when a move fails, or
  // the journal file's own errors when it cannot be written or flushed.
  //
  // Returns where the new file goes: path, or, when a running program
  // holds the file at path so that it cannot be moved aside, a free path
  // in the backup folder, whose file HandOver puts in place at the next
  // start (the file at path stays as it is until then).
  std::string KeepBeforeWrite(const std::string& path);

  // After success, before Discard: asks next to move each file written
  // beside a held one onto it. Raises Exception "Cannot plan the
  // replacement of <path>, which a running program holds, for the next
  // start of Windows" when a request is refused. Returns the held paths
  // (not those this run only removes, with nothing written beside).
  StringList HandOver(NextStart& next);

  // To be called before the uninstall entry of group is written, with its
  // values as they are (BackUpUninstallEntry): they go to the journal file
  // and to the disk, so that a run killed after the writing is undone by
  // RecoverAbandoned. Raises the journal file's errors; the entry must then
  // not be written. Restore does not use the record: the installer keeps
  // the backup and puts it back itself.
  // The entry is the one below the Uninstall key of entry.scope.
  void KeepEntryBeforeWrite(const std::string& group, const UninstallEntryBackup& entry);

  // Tells the journal that this run made the folder dir (it did not stand
  // before), so nothing stands in it but what this run wrote: a path
  // directly in it, spelt as here (either separator), is taken for a
  // new file without a look at the disk. Any other spelling is looked at.
  void NoteMadeFolder(const std::string& dir);

  // A path in the backup folder, free for a file that this run prepares
  // before moving it into place; Restore and Discard delete it.
  std::string ScratchPath(const std::string& name);

  // Puts every kept file back in its place, the last kept first, over
  // whatever this run left there, and removes the backup folder. Every file
  // is tried; if any cannot be put back, it stays in the backup folder, the
  // folder stays, and Exception names the first such file and where its
  // earlier content is.
  void Restore();

  // After success: deletes the journal first (so that nothing is put back
  // over the new installation; it becomes the mark RemoveLeftovers looks
  // for), then the backups, read-only ones too, and the folder. Never
  // raises; a backup that cannot be deleted (a running program's file,
  // moved aside) is handed to next, and so are the mark and the folder
  // after it. Returns what was handed over.
  StringList Discard(NextStart& next);

  // The backup folder; "" until something needed it.
  const std::string& folder() const { return folder_; }

 private:
  const std::string& Folder();
  void Record(JournalChange change, const std::string& path, const std::string& backup);
  std::string FreeNameInFolder(const std::string& name);
  // Whether a name of the archive begins with a file or folder of this name.
  bool NameTaken(const std::string& name) const;
  // Whether path was named before in this run, or is the same file as one
  // that was; MarkNamed notes it.
  bool Named(const std::string& path) const;
  bool InMadeFolder(const std::string& path) const;
  void MarkNamed(const std::string& path);
  static std::string Spelling(std::string path);  // every separator a '\'

  void KeepAside(const std::string& path);
  static void EmptyFolder(const std::string& folder, const StringList& files, bool others_wait,
                          NextStart& next, StringList* handed);
  void CloseAndRemoveJournal();
  void RemoveScratchAndFolder(bool journal_done);

  struct Kept {
    std::string path;
    std::string backup;
  };

  // How many files at most go aside after one flush of the journal.
  static constexpr size_t kBatch = 64;

  std::string dest_;
  StringList names_;
  size_t next_name_ = 0;  // the first of names_ not yet looked at for a batch
  std::string folder_;
  std::set<std::string> seen_;       // keys of every path named so far
  std::set<std::string> spellings_;  // and their spellings
  std::set<std::string> made_folders_;  // spellings of folders this run made
  std::vector<Kept> kept_;
  std::vector<std::string> scratch_;
  std::vector<Kept> beside_;  // path: the held file; backup: the new one
  std::unique_ptr<JournalFileWriter> file_;
  // Paths created before the journal file existed, written to it when it
  // is made: until something is moved aside, a kill loses nothing.
  std::vector<std::string> created_;
  int next_number_ = 0;
};
