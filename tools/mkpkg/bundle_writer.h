// `mkpkg bundle`: one executable, the program with a whole medium appended
// (the layout is in app/appended_medium.h).
#pragma once

#include <string>

#include "tools/mkpkg/default_program.h"
#include "tools/mkpkg/package_writer.h"

// Checks the medium in medium_dir as `mkpkg check` does (setup.exe may be
// missing there when setup_exe is given), then writes out_exe: the program
// (setup_exe, or the medium's setup.exe), the medium's other files as one
// sealed archive, padding and the trailer. Refuses a program that is not a
// Windows program, that already carries a medium, or that is signed (sign
// the bundle instead), and an out_exe that is the program or lies inside
// medium_dir. Names are stored in code_page; the medium's archive is coded
// as `coding` says. Raises Exception naming the problems; out_exe is written
// under a scratch name and replaced only once complete. Files of the medium
// that are already Zstandard-coded (its archives of that coding) are stored
// in a Zstandard bundle as they are, behind the others, not coded again.
// progress, when given, hears of the bytes packed so far.
// A per-user medium (setup.ini [general] scope=user) whose setup.exe asks
// for an administrator is bundled, unless setup_exe is given, with the
// per-user release program for the same processor (FindDefaultProgram,
// kDefaultUserProgramName or kUserProgramNameX86) instead. Returns the
// program bundled and the medium's scope.
ChosenProgram WriteBundle(const std::string& medium_dir, const std::string& out_exe,
                          const std::string& setup_exe, int code_page,
                          const PackCoding& coding = PackCoding(), bool follow_links = false,
                          const PackProgress& progress = nullptr);
