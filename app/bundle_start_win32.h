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
//
// The trace stays this program's: the copy is told (by an environment
// variable of its own) that the trace is held, appends its steps to it, and
// leaves the command line and the exit status to this program, so that one
// run gives one trace.
bool RunAppendedMedium(const RunOptions& options, RunTrace& trace, int* exit_code);

// In the copy: whether the program that started it holds the trace at
// trace_path. Clears the note, so that nothing this copy starts inherits it.
bool TraceHeldByStarter(const std::string& trace_path);
