// The user's temporary folder for a program that works with the system's
// ANSI calls.
#pragma once

#include <string>

// The temporary folder (with a trailing backslash) as a path in the ANSI
// code page: its long name when the code page can hold it, else its short
// name, whose characters are ASCII. Raises Exception when the folder is
// unknown, or when its name does not fit and it has no short name (short
// names can be switched off per volume).
std::string AnsiTempFolder();
