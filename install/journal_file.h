// The rollback journal on disk, kept in the backup folder while an
// installation runs, so that the next installation into the same folder can
// undo a run whose process never ended (killed, or the power lost).
//
// The file begins with a fixed tag. Each record is one letter, then its
// fields; texts are counted strings, integers 32-bit little-endian:
//   'R' a file that stood at the path was moved aside to the backup: the
//       path, the backup's path;
//   'N' the path was free and this run creates a file there: the path;
//   'E' the uninstall entry of a program group is about to be written: the
//       group, one byte 1 or 0 (whether the entry existed), the number of
//       its values, then per value its name, its type and its data.
//   'U' the same for the group's entry below the current user's Uninstall
//       key (fields as for 'E'): a per-user installation's own, or the one
//       an installation for the machine deletes when it takes over the
//       user's.
// 'E' came later than the others under the same tag, 'U' later still: a journal without it
// reads as before, and a reader that does not know it stops there, after
// every file record (the entry is written after the files). A record is
// written with one write before the change it describes, so a killed run
// leaves at most a torn last record, and that record's change was never
// begun. Before a file is moved aside or the entry written its record is
// flushed to the disk (Flush), so that a power cut cannot keep the change
// and lose the record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "install/uninstall_entry_backup.h"
#include "platform/env.h"

enum class JournalChange : char {
  kReplaced = 'R',
  kCreated = 'N',
  kEntry = 'E',  // written as 'U' for an entry of the current user (entry.scope)
};

struct JournalRecord {
  JournalChange change;
  std::string path;    // for kEntry the program group
  std::string backup;  // empty for kCreated and kEntry
  UninstallEntryBackup entry = {};  // for kEntry: the values before, and whose entry

  bool operator==(const JournalRecord& other) const;
};

class JournalFileWriter {
 public:
  // Creates the file (replacing one of that name) and writes the tag.
  // Raises EFCreateError "Cannot create file <path>", or EWriteError.
  explicit JournalFileWriter(const std::string& path);

  // Raises EWriteError "Stream write error" when the system takes fewer
  // bytes; the change must then not be made.
  void Append(const JournalRecord& record);

  // Returns once every record appended so far is on the disk. Raises
  // EWriteError "Stream write error" when the system reports a failure;
  // the changes those records describe must then not be made.
  void Flush();

 private:
  void WriteAll(const std::string& bytes);

  std::unique_ptr<RawFile> file_;
};

// The complete records of a journal file, in the order written. False (and
// no records) when the file cannot be opened or does not begin with the tag,
// so that a file of someone else's is never taken for a journal. A torn last
// record, and anything after one, is dropped.
bool ReadJournalFile(const std::string& path, std::vector<JournalRecord>* records);

// The same for a journal's bytes: false (and no records) unless they begin
// with the tag; the complete records otherwise.
bool ParseJournal(const std::string& bytes, std::vector<JournalRecord>* records);

// The bytes a journal begins with, and those of one record, as written.
std::string JournalTag();
std::string JournalRecordBytes(const JournalRecord& record);
