// The install log: which program group an installation belongs to and every
// file and shortcut it created, so they can be deleted again.
//
// Format (integers 32-bit little-endian, texts counted strings):
//   entry count (0 until LogFinish), group name, entries in creation order.
// A count of 0 or less means: no entries to read.
//
// One log is open at a time in the whole program (unit-level state, used by
// one thread at a time). A writer calls LogCreate, LogAdd..., LogFinish; a
// reader calls LogOpen, then LogDeleteFiles or LogClose.
#pragma once

#include <string>
#include <vector>

// Creates the folder part of path with its parents ("Unable to create
// directory" for an empty one), creates or empties the file ("Cannot create
// file %s"), writes the count placeholder and the group name.
void LogCreate(const std::string& path, const std::string& group);
// Appends one entry ("Stream write error" when it cannot).
void LogAdd(const std::string& path);
// Writes the real count over the placeholder and closes the log.
void LogFinish();
// Opens an existing log for reading ("Cannot open file %s"), reads the count
// and returns the group name ("Stream read error" for a file too short).
std::string LogOpen(const std::string& path);
// Closes a log opened by LogOpen.
void LogClose();
// Deletes every listed file in order, passing over those that cannot be
// deleted, then closes the log. A log cut short raises "Stream read error"
// after the entries before the damage have been deleted.
void LogDeleteFiles();
// Reads every listed entry, in order, without deleting anything, then closes
// the log. A log cut short raises "Stream read error" (and is closed).
std::vector<std::string> LogReadEntries();

// The same, with a filter: only entries for which keep returns true are
// deleted; the others are passed over. Used where a log from outside must
// not reach files elsewhere.
template <typename Filter>
void LogDeleteFilesWhere(Filter keep);
void LogDeleteFilesFiltered(bool (*keep)(const std::string& path, void* context), void* context);

template <typename Filter>
void LogDeleteFilesWhere(Filter keep) {
  LogDeleteFilesFiltered(
      [](const std::string& path, void* context) { return (*static_cast<Filter*>(context))(path); },
      &keep);
}
