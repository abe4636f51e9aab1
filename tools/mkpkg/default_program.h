// The program `mkpkg medium` puts on a medium when neither --setup nor the
// description names one: the small 64-bit release program, found from
// where mkpkg itself lies.
#pragma once

#include <string>

#include "config/install_scope.h"

// The file name of that program, and of its variant for per-user media
// (scope = user), which asks for no administrator.
inline constexpr const char* kDefaultProgramName = "setup-x64.exe";
inline constexpr const char* kDefaultUserProgramName = "setup-user-x64.exe";
inline constexpr const char* kUserProgramNameX86 = "setup-user-x86.exe";
// The folder under PREFIX/share/ that the release packages put it in.
inline constexpr const char* kDefaultProgramFolder = "setup-tools";

// The program a verb put on a medium or into a bundle, and the medium's
// scope, for saying which.
struct ChosenProgram {
  std::string path;
  InstallScope scope = InstallScope::kMachine;
};

// The places looked at, in order, for mkpkg at mkpkg_path: beside mkpkg
// (the Windows package), PREFIX/share/setup-tools/ for mkpkg in
// PREFIX/bin/ (the Linux package and the .deb), then build/release/ of the
// build tree mkpkg was built in (mkpkg in build/<target>/bin/). Paths keep
// the separator mkpkg_path uses.
// name: the program's file name.
std::string DefaultProgramBeside(const std::string& mkpkg_path,
                                 const std::string& name = kDefaultProgramName);
std::string DefaultProgramInShare(const std::string& mkpkg_path,
                                  const std::string& name = kDefaultProgramName);
std::string DefaultProgramInBuildTree(const std::string& mkpkg_path,
                                      const std::string& name = kDefaultProgramName);

// The first of those places that holds the program. Raises Exception
// naming every place, --setup and how to build the program when none
// does.
std::string FindDefaultProgram(const std::string& mkpkg_path,
                               const std::string& name = kDefaultProgramName);
