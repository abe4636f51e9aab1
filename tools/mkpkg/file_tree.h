// Finding the files a package is made of.
#pragma once

#include <string>
#include <vector>

// Every file below root (any depth), as names relative to root with '\'
// between folders, sorted by their bytes so that the same tree always packs
// the same way. Empty folders contribute nothing. Raises Exception when a
// folder cannot be listed, when a folder is a link (it could lead outside
// the tree or round in a circle), when a file is a link and follow_links
// is false (it could bring in a file from anywhere, /etc/shadow say),
// when a name could not be stored safely (it contains '\' or ':', or would
// be refused when the archive is read) or is longer than any installable
// path allows, or when two names are one file on Windows (NameClashReason).
// Every message names the file.
std::vector<std::string> ListTree(const std::string& root, bool follow_links = false);
