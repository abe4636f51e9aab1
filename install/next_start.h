// What cannot be deleted or replaced now, because a running program holds
// it, handed over to the next start of Windows.
//
// How the hand-over is made depends on the installation's scope: a
// per-machine installation uses the machine's list of pending file renames
// (MachineNextStart), a per-user one the user's own list of commands run
// once at the next logon (UserNextStart, install/user_next_start.h). Code
// that removes or replaces files takes the NextStart to use.
#pragma once

#include <string>
#include <vector>

#include "config/install_scope.h"
#include "sys/string_list.h"

class NextStart {
 public:
  virtual ~NextStart() = default;
  // Deletes the file at path, or the folder when it is empty by then.
  // False when the request is refused.
  virtual bool Delete(const std::string& path) = 0;
  // Moves the file from onto to, replacing the file there. Both lie on one
  // volume. False when the request is refused.
  virtual bool Replace(const std::string& from, const std::string& to) = 0;
  // Takes back the deletions of paths planned earlier (an installation
  // writes them again). Raises Exception when a list that names one of them
  // cannot be rewritten.
  virtual void Cancel(const std::vector<std::string>& paths) = 0;
  // Takes back every deletion of folder or of a path inside it. Raises as
  // Cancel does.
  virtual void CancelBelow(const std::string& folder) = 0;
};

// The machine's list of pending file renames, carried out in the order
// the requests were made.
NextStart& MachineNextStart();

// The NextStart of an installation of scope: MachineNextStart or
// UserNextStart.
NextStart& NextStartOf(InstallScope scope);

enum class Removal {
  kDone,         // gone, or nothing stood there
  kAtNextStart,  // held by a running program; deleted at the next start
  kPassedOver,   // not held, yet it would not go (read-only, no access)
  kHeld,         // held, and the request for the next start was refused
};

// Deletes the file at path now, or when a running program holds it,
// through next at the next start.
Removal RemoveNowOrAtNextStart(const std::string& path, NextStart& next);

// After a removal: every folder of the tree at root (root included, deepest
// first) that holds nothing but what going names (the files deleted at the
// next start; any spelling, compared in full form) and folders handed over
// before it, and holds such a thing or is itself held by a running
// program, is handed to next for deletion. A link or junction counts as
// something that stays and is never entered. Returns the folders handed
// over.
StringList RemoveFoldersAtNextStart(const std::string& root, const StringList& going,
                                    NextStart& next);
