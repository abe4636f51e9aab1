// The single-file installer's start: run once the command line is read,
// before any window.
#pragma once

#include "app/run_mode.h"
#include "app/run_trace.h"

// When the program carries an appended medium: checks it and unpacks it,
// through one handle that keeps writers out, into a fresh private folder
// below the user's temporary folder (MakePrivateFolder), puts the program
// itself there as setup.exe (its own bytes without the medium, made a plain
// unsigned program by CopyProgramImage), runs that copy with the same arguments, waits for it to end and
// removes the folder, whatever way the copy ended. Returns true then, with
// the copy's exit status in *exit_code (kExitFailed after an error of its
// own, which goes to the trace and, when options allow a window, to the
// standard error box). Returns false for a program without a medium, which
// then goes on as usual.
bool RunAppendedMedium(const RunOptions& options, RunTrace& trace, int* exit_code);
