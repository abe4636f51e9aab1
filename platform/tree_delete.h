// Deleting a folder with everything in it, without ever acting through a
// link.
#pragma once

#include <string>

// Deletes dir and everything below it. A junction or symbolic link met on
// the way is removed itself; the folder or file it points to is never
// entered and stays as it is. dir itself must not be a link: then nothing
// is deleted. Carries on past what cannot be deleted; true when dir is
// gone at the end (also when it never existed). Never raises.
bool DeleteTreeNoFollow(const std::string& dir);
