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

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "install/journal_file.h"
#include "sys/string_list.h"

class RollbackJournal {
 public:
  // dest: the destination folder. names: the relative names the
  // installation will write below it (the archive's names).
  RollbackJournal(std::string dest, const StringList& names);

  // Undoes what runs that never ended left in backup folders of dest: in
  // the reverse order of their journals, every file they created is deleted
  // and every file they replaced is put back. Only paths inside one of
  // roots (the destination and the program group's folder, the places an
  // installation writes) and backups inside the folder itself are touched,
  // since the journal is a file anyone who may write to dest could change;
  // the backup of a record passed over stays in the folder. Replay acts on
  // no path through a link or junction below its root, and a drive or a
  // share root is never a root. A journal that is not the current user's
  // own, or that others may change (Env::PrivateToUser), is not replayed:
  // it is renamed "journal-set-aside" and Exception says where it is. A
  // backup file the journal does not name stays, and Exception names it
  // (its record may have been lost; it may be the only copy). A replayed
  // journal is deleted, with the rest of the folder's files and the folder
  // if nothing stays in it, so it is never replayed over a later
  // installation. When a backup cannot go back, its folder and journal
  // stay as they are for the next run, and Exception names the first such
  // file as Restore does. Folders without a journal are left alone.
  static void RecoverAbandoned(const std::string& dest, const StringList& roots);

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
  void KeepBeforeWrite(const std::string& path);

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
  // over the new installation), then the backups, read-only ones too, and
  // the folder. Never raises; a backup that cannot be deleted stays in the
  // hidden folder.
  void Discard();

  // The backup folder; "" until something needed it.
  const std::string& folder() const { return folder_; }

 private:
  const std::string& Folder();
  void Record(JournalChange change, const std::string& path, const std::string& backup);
  std::string FreeNameInFolder(const std::string& name);
  // Whether path was named before in this run, or is the same file as one
  // that was; MarkNamed notes it.
  bool Named(const std::string& path) const;
  bool InMadeFolder(const std::string& path) const;
  void MarkNamed(const std::string& path);
  static std::string Spelling(std::string path);  // every separator a '\'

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
  std::set<std::string> reserved_;  // lower-cased first folders of names
  std::string folder_;
  std::set<std::string> seen_;       // keys of every path named so far
  std::set<std::string> spellings_;  // and their spellings
  std::set<std::string> made_folders_;  // spellings of folders this run made
  std::vector<Kept> kept_;
  std::vector<std::string> scratch_;
  std::unique_ptr<JournalFileWriter> file_;
  // Paths created before the journal file existed, written to it when it
  // is made: until something is moved aside, a kill loses nothing.
  std::vector<std::string> created_;
  int next_number_ = 0;
};
