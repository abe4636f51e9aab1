// What the tests of link and permission handling arrange on disk: a link to
// a folder (a symbolic link natively, one of the system's own under
// Windows) and a folder or file that everyone may change.
#pragma once

#include <string>

// Makes link point at the folder target. False when the system cannot make
// one (Wine versions that only pretend to), so that the caller can skip.
bool MakeFolderLink(const std::string& target, const std::string& link);

// Lets everyone write to path (natively mode 0777, under Windows an access
// list that gives Everyone full control). False on failure.
bool LetEveryoneWrite(const std::string& path);
