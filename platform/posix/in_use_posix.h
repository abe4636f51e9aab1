// What running programs do to files, simulated for native tests: POSIX
// lets anyone delete an open file, so a test marks a path held, and the
// POSIX Env then refuses what Windows refuses for such a path. The
// requests for the next start are kept in the process; CarryOutNextStart
// plays the restart.
#pragma once

#include <string>
#include <vector>

enum class SimulatedHold {
  kProgram,   // a running program's file: may be renamed (the hold goes
              // with it), not deleted, written or replaced
  kOpenFile,  // a file opened without sharing: neither moved, deleted nor written
  kFolder,    // a program's current folder: neither removed nor renamed
};

// path: as the code names it (either separator). Replaces an earlier hold.
void SimulateHold(const std::string& path, SimulatedHold hold);
// Ends every simulated hold (the programs have ended).
void EndSimulatedHolds();

// The hold on path, if any: false when there is none.
bool SimulatedHoldOf(const std::string& path, SimulatedHold* hold);
// A kProgram hold follows its file when it is renamed.
void MoveSimulatedHold(const std::string& from, const std::string& to);

// The requests made through MoveAtNextStart so far, as pairs (from, to).
std::vector<std::pair<std::string, std::string>> PendingAtNextStart();
// Plays a restart: every hold ends, then each request is carried out in
// order (a failing one is passed over, as Windows does), and the list is
// emptied.
void CarryOutNextStart();
