// The program `mkpkg medium` puts on a medium when neither --setup nor the
// description names one: the small 64-bit release program, found from
// where mkpkg itself lies.
#pragma once

#include <string>

// The file name of that program.
inline constexpr const char* kDefaultProgramName = "setup-x64.exe";
// The folder under PREFIX/share/ that the release packages put it in.
inline constexpr const char* kDefaultProgramFolder = "setup-tools";

// The places looked at, in order, for mkpkg at mkpkg_path: beside mkpkg
// (the Windows package), PREFIX/share/setup-tools/ for mkpkg in
// PREFIX/bin/ (the Linux package and the .deb), then build/release/ of the
// build tree mkpkg was built in (mkpkg in build/<target>/bin/). Paths keep
// the separator mkpkg_path uses.
std::string DefaultProgramBeside(const std::string& mkpkg_path);
std::string DefaultProgramInShare(const std::string& mkpkg_path);
std::string DefaultProgramInBuildTree(const std::string& mkpkg_path);

// The first of those places that holds the program. Raises Exception
// naming every place, --setup and how to build the program when none
// does.
std::string FindDefaultProgram(const std::string& mkpkg_path);
