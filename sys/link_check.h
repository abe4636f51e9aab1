// Whether a path from outside (an install log's entry, a journal's record)
// would be reached through a link. A path that reads as inside a folder of
// ours leads wherever a symbolic link or junction on its way points, so code
// that deletes or moves what such a path names looks at its parts first.
#pragma once

#include <string>

#include "sys/string_list.h"

// The first part of path below root that is a symbolic link, a junction or
// another reparse point (Env::IsLink), spelt as root followed by path's
// parts up to and with that one; "" when there is none, and when path is
// root itself. path lies below root (IsPathInside) or is root; both are
// full forms (Env::FullPath). The parts are looked at from root down, so a
// link further up is found before the look at a lower part could be led
// elsewhere by it. root itself is not looked at.
std::string FirstLinkBelow(const std::string& root, const std::string& path);

// The first link or junction that a file written at root joined with one
// of names (relative names, either separator) would be reached through:
// FirstLinkBelow of the name's folder, each folder looked at once, in the
// order of names. "" when there is none. root is a full form.
std::string FirstLinkOnTheWay(const std::string& root, const StringList& names);
