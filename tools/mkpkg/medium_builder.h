// `mkpkg medium`: a complete medium folder from a description file (see
// medium_description.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/mkpkg/default_program.h"
#include "tools/mkpkg/package_writer.h"

struct MediumOptions {
  std::string setup_exe;      // used instead of the description's program when not empty
  int code_page = 1252;       // of the names and texts setup will read
  bool follow_links = false;  // pack what links to files in `files` point to
  PackCoding coding;          // of every archive
  // When given, hears of each archive's bytes packed so far (its file name
  // in the medium, done, total).
  std::function<void(const std::string& archive, int64_t done, int64_t total)> progress;
};

// Checks the description and the files it names before anything is
// written: missing program, texts or folders, names that are unsafe or
// collide, a shortcut target or icon that is not among the application's
// files, a logo that is not a readable bitmap, a name or text that the code
// page cannot hold. Then writes into out_dir, which must not exist yet or
// be empty: setup.exe, setup.ini, the archive and NAME.ini of each
// application (with the archive's record, install/archive_record.h), and
// logo.bmp. Raises Exception listing the problems when there are any
// (nothing is written then); a failure while writing removes what was
// written. Warnings about the description are appended to warnings as
// "<description>: line n: text".
// Returns the program put on the medium as setup.exe and the medium's
// scope. Without --setup and [setup] program that is the release program
// of the scope: kDefaultProgramName, or kDefaultUserProgramName for
// scope = user (tools/mkpkg/default_program.h).
ChosenProgram BuildMedium(const std::string& description_path, const std::string& out_dir,
                          const MediumOptions& options, std::vector<std::string>* warnings);
