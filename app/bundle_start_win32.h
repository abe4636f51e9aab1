// The single-file installer's start: run before anything else in WinMain.
#pragma once

// When the program carries an appended medium: unpacks it into a fresh
// private folder below the user's temporary folder (created exclusively),
// puts the program itself there as setup.exe (its own bytes, without the
// medium), runs that copy with the same arguments, waits for it to end and
// removes the folder, whatever way the copy ended. Returns true then, with
// the copy's exit status in *exit_code (1 after an error, which it shows in
// the standard error box). Returns false for a program without a medium,
// which then goes on as usual.
bool RunAppendedMedium(int* exit_code);
