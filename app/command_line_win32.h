// The command line as the system gives it in UTF-16, against the ANSI form
// the program reads.
#pragma once

#include <string>

// The message for the first parameter of the program's command line that
// the ANSI code page cannot hold (a /dir, /log or log path whose name would
// turn into '?'), or "" when every parameter fits. Parameters are split as
// SplitParameters splits the ANSI command line.
std::string ParameterOutsideCodePage();
