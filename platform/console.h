// The console the program was started from.
#pragma once

// True when the standard error stream is a terminal (so that a progress
// bar drawn with carriage returns makes sense there).
bool StderrIsTerminal();
