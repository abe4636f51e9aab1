// The single-file start's working folder below the user's temporary folder.
#pragma once

#include <string>

// Creates a new folder "setup-" + 16 hex digits from the system's random
// source below the temporary folder and returns its path (no trailing
// backslash). Only the current user, SYSTEM and the Administrators group
// have access to it, all of them full access, and nothing is inherited from
// the temporary folder. CreateDirectory fails on an existing name, so a
// name that someone took first is never used; another name is tried then.
// Raises Exception "Unable to create directory in <temp>" when no folder
// can be made, and "Unable to protect a folder for the setup files" when
// the access list cannot be built.
std::string MakePrivateFolder();
