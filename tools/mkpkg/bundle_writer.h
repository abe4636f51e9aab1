// `mkpkg bundle`: one executable, the program with a whole medium appended
// (the layout is in app/appended_medium.h).
#pragma once

#include <string>

#include "tools/mkpkg/package_writer.h"

// Checks the medium in medium_dir as `mkpkg check` does (setup.exe may be
// missing there when setup_exe is given), then writes out_exe: the program
// (setup_exe, or the medium's setup.exe), the medium's other files as one
// sealed archive, padding and the trailer. Refuses a program that is not a
// Windows program, that already carries a medium, or that is signed (sign
// the bundle instead). Raises Exception naming the problems; a half-written
// out_exe is removed.
// The medium's archive is coded as `coding` says.
void WriteBundle(const std::string& medium_dir, const std::string& out_exe,
                 const std::string& setup_exe, const PackCoding& coding = PackCoding());
