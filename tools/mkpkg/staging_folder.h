// A folder that extracted files are written to first, so that they reach
// their destination only once the whole archive has proved intact.
//
// A Zstandard frame's checksum is checked when its last byte is read, so an
// archive can be checked and extracted in one decode, but the check only
// answers at the end. Writing below a StagingFolder keeps the destination as
// it was until then: a destination that does not exist yet is made by
// renaming the staging folder, made beside it, in one step; into one that
// exists, the staging folder is made inside it (hidden, under a name no
// archive name begins with) and each file is moved into place, replacing the
// file standing there, as a direct extraction would. Either way the moves
// stay on one volume.
#pragma once

#include <string>

#include "sys/string_list.h"

class StagingFolder {
 public:
  // names: the archive's names, relative to dest, as they will be written.
  // Raises Exception "Unable to create directory <path>" when the folder
  // cannot be made.
  StagingFolder(const std::string& dest, const StringList& names);
  // Without Commit, deletes the staging folder with all that was written.
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  // Where a file of the archive is written instead of below dest.
  const std::string& path() const { return path_; }

  // Puts every file of names in its place below dest. Raises Exception
  // "Cannot move <from> to <to>" naming the first one that would not go;
  // the staging folder then stays, holding what did not move.
  void Commit();

 private:
  std::string dest_;
  StringList names_;
  std::string path_;
  bool inside_dest_ = false;
  bool committed_ = false;
};
