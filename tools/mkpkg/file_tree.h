// Finding the files a package is made of.
#pragma once

#include <string>
#include <vector>

// Every file below root (any depth), as names relative to root with '\'
// between folders, sorted by their bytes so that the same tree always packs
// the same way. Empty folders contribute nothing. Raises Exception when a
// folder cannot be listed, when a folder is a link (it could lead outside
// the tree or round in a circle), or when a name could not be stored safely
// (it contains '\' or ':', or would be refused when the archive is read).
std::vector<std::string> ListTree(const std::string& root);
