// `mkpkg medium`: a complete medium folder from a description file (see
// medium_description.h).
#pragma once

#include <string>
#include <vector>

#include "tools/mkpkg/package_writer.h"

// Everything wrong with the description and the files it names, found
// before anything is written: missing program, texts or folders, names that
// are unsafe or collide, a shortcut whose target is not among the
// application's files, a logo that is not a readable bitmap. Each entry is
// one line naming the description and the place.
std::vector<std::string> CheckDescription(const std::string& description_path,
                                          const std::string& setup_exe);

// Checks (as above), then writes into out_dir, which must not exist yet or
// be empty: setup.exe, setup.ini, NAME.ini and the archive of each
// application, and logo.bmp. setup_exe, when not empty, is used instead of
// the description's program. Raises Exception listing the problems when
// there are any (nothing is written then); a failure while writing removes
// what was written.
// Each archive is coded as `coding` says.
void BuildMedium(const std::string& description_path, const std::string& out_dir,
                 const std::string& setup_exe, const PackCoding& coding = PackCoding());
