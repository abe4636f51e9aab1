// The program `mkpkg medium` puts on a medium when neither --setup nor the
// description names one: the small 64-bit release program, found from
// where mkpkg itself lies.
#pragma once

#include <string>

// The file name of that program.
inline constexpr const char* kDefaultProgramName = "setup-x64.exe";

// The places looked at, in order, for mkpkg at mkpkg_path: beside mkpkg
// (the tools handed out together), then build/release/ of the build tree
// mkpkg was built in (mkpkg in build/<target>/bin/). Paths keep the
// separator mkpkg_path uses.
std::string DefaultProgramBeside(const std::string& mkpkg_path);
std::string DefaultProgramInBuildTree(const std::string& mkpkg_path);

// The first of those places that holds the program. Raises Exception
// naming both places, how to build the program and --setup when neither
// does.
std::string FindDefaultProgram(const std::string& mkpkg_path);
