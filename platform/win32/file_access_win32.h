// Who owns a file or folder and who may change it, read from its security
// descriptor.
#pragma once

#include <string>

// Whether path's owner is the current user (or the owner the user's new
// files get, the Administrators group for an elevated administrator) and
// its access list lets no one else but the system, the administrators and
// the system's installer service write to it, delete it or change its
// permissions. False when the descriptor cannot be read, and for an access
// list that is missing (which lets everyone in). Links are not followed by
// the caller's choice: Env checks for one first.
bool IsPrivateToCurrentUser(const std::string& path);
