// Whether a file can be the setup program of a medium: a windowed Windows
// program for an x86 or x64 processor. A text file, a Linux program, a DLL
// or a console program would make a medium whose installer never starts.
#pragma once

#include <string>

// "" when the file at path is such a program, else why not, to follow its
// name: "is not a Windows program", "is a DLL, not a program" and the like.
// A file that cannot be read raises Exception.
std::string SetupProgramProblem(const std::string& path);

// Whether the program at path carries a manifest that asks for an
// administrator (requestedExecutionLevel level="requireAdministrator"; the
// manifest resource is plain text in the file). A file that cannot be read
// raises Exception.
bool AsksForAdministrator(const std::string& path);

// Whether the file at path is a setup program (SetupProgramProblem says
// "") for the 32-bit x86 processor. A file that cannot be read raises
// Exception.
bool IsX86Program(const std::string& path);
