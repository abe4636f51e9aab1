// Files that running programs hold, and the hand-over of what cannot change
// now to the next start of Windows.
//
// A running program's file can be renamed but not deleted or written; a
// file another program opened without sharing deletion can be neither
// moved nor deleted; a folder that is a program's current folder cannot be
// removed. Callers first ask which of their files are held (to name the
// applications to the user), then try their change, and what still fails
// goes to MoveAtNextStart.
#pragma once

#include <string>
#include <vector>

// Whether a running program holds the file or folder at path: it cannot be
// opened without sharing. False when nothing stands there.
bool IsHeld(const std::string& path);

// The names (as the applications show them) of the running programs that
// hold any of paths, each once, in the order the system gives them. Empty
// when none does or the system cannot tell (its restart manager is
// missing, as under Wine); IsHeld still tells which files are held.
std::vector<std::string> ApplicationsHolding(const std::vector<std::string>& paths);

// Asks the system to carry out, at its next start, the move of the file
// from onto to (replacing a file there), or with an empty to the deletion
// of from (a folder then goes only when empty). The requests are carried
// out in the order they were made. False when the request was refused (no
// right to change the machine's list of pending renames). On the POSIX
// side the requests are only kept, for CarryOutNextStart (in_use_posix.h).
bool MoveAtNextStart(const std::string& from, const std::string& to);
