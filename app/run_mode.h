// Which of its jobs the program does and how, decided once from its own path
// and its command line.
//
// The command line is read in two passes. First the switches are taken out
// (names ignore ASCII case; a value follows "=" or comes as the next
// parameter when that does not begin with '/'):
//
//   /quiet | /passive, /app=NAME, /dir=PATH, /log=FILE, /norestart,
//   /allowdowngrade, /? | /help
//
// What remains decides the run mode, as the program has always decided it:
//   - running as uninstall.exe (any letter case): removal with the
//     install.log beside the program; the remaining words are ignored;
//   - exactly two remaining words, the first "/uninstall" byte for byte:
//     removal with the log the second names, unchanged;
//   - anything else: setup; the remaining words are ignored.
// Ignored words are kept for the trace. Bad usage is left to the switches'
// own faults: a missing or empty value, a value on a switch that takes none,
// a switch given twice, /quiet with /passive, /app, /dir or /allowdowngrade
// on a removal.
#pragma once

#include <string>
#include <vector>

enum class RunMode {
  kSetup,              // the wizard
  kUninstallByName,    // running as uninstall.exe: the log beside the program
  kUninstallBySwitch,  // "/uninstall <log>": the log named on the command line
};

// How much of a window the user gets.
enum class UiLevel {
  kFull,     // the wizard, or the uninstaller's question; errors in the error box
  kPassive,  // setup: the progress page only; removal: nothing. No questions, no boxes
  kQuiet,    // no window at all
};

struct RunOptions {
  RunMode mode = RunMode::kSetup;
  std::string log_path;  // the install log in the uninstall modes; empty in setup mode
  UiLevel ui = UiLevel::kFull;
  std::string app;        // /app: a name of [general] apps; empty: the first
  // /dir: replaces the application's destination; empty: keep it. Trailing
  // separators are dropped ("C:\App\\" is "C:\App"), a root keeps its own.
  std::string dest;
  std::string trace_path; // /log: the file that receives the trace; empty: none
  // /allowdowngrade: /quiet and /passive install over a newer version
  // instead of ending with kExitNewerInstalled. The wizard asks anyway.
  bool allow_downgrade = false;
  bool help = false;      // /? or /help
  std::vector<std::string> ignored;  // words that played no part, in order
  // Bad usage when not empty: what is wrong, in one sentence (the first
  // fault found; /log is read all the same).
  std::string usage_error;
};

// Splits a command line into parameters: blanks (codes 1 to 32) separate
// them; text between double quotes may hold blanks and belongs to the
// parameter around it, the quotes themselves are dropped ("" gives an empty
// parameter; an unclosed quote runs to the end). A backslash is an ordinary
// character. The program's own name is the first parameter.
std::vector<std::string> SplitParameters(const std::string& command_line);

// exe_path is the program's full path; params are the parameters after the
// program name. Never throws: a command line that cannot be accepted comes
// back with usage_error set (and help set when /? was among the parameters,
// which then wins).
RunOptions ParseRunOptions(const std::string& exe_path, const std::vector<std::string>& params);

// The trace line that names the ignored words, each in double quotes;
// empty when there are none.
std::string IgnoredWordsLine(const std::vector<std::string>& ignored);

// The text of the help box: every switch, the exit statuses, examples.
std::string UsageText();
