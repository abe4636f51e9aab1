// Whether a path from outside (an install log's entry, a journal's record)
// would be reached through a link. A path that reads as inside a folder of
// ours leads wherever a symbolic link or junction on its way points, so code
// that deletes or moves what such a path names looks at its parts first.
#pragma once

#include <string>

// The first part of path below root that is a symbolic link, a junction or
// another reparse point (Env::IsLink), spelt as root followed by path's
// parts up to and with that one; "" when there is none, and when path is
// root itself. path lies below root (IsPathInside) or is root; both are
// full forms (Env::FullPath). The parts are looked at from root down, so a
// link further up is found before the look at a lower part could be led
// elsewhere by it. root itself is not looked at.
std::string FirstLinkBelow(const std::string& root, const std::string& path);
