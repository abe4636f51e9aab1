// Removing a folder tree that deleted files have left empty.
#pragma once

#include <string>

// Removes dir and every folder below it that holds no file at any depth;
// returns true when no file was found. A junction or symbolic link inside
// the tree counts as an entry that stays and is never entered, so clean-up
// never reaches outside the tree. Never raises.
bool RemoveEmptyDirs(const std::string& dir);
