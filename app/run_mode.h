// Which of its jobs the program does and how, decided once from its own path
// and its command line.
//
// Accepted command lines (switch names ignore ASCII case; a value follows
// "=" or comes as the next parameter):
//
//   setup.exe [/quiet | /passive] [/app=NAME] [/dir=PATH] [/log=FILE] [/norestart]
//   setup.exe /uninstall LOG [/quiet | /passive] [/log=FILE] [/norestart]
//   uninstall.exe [/quiet | /passive] [/log=FILE] [/norestart]
//   any of them with /? or /help: the list of switches, nothing else
//
// Without switches the program runs as it always did: the wizard, or the
// uninstaller asking its question. Anything else on the command line (an
// unknown switch, a stray word, a switch twice, a missing or empty value,
// /quiet with /passive, /app or /dir when removing) is bad usage.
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
  std::string dest;       // /dir: replaces the application's destination; empty: keep it
  std::string trace_path; // /log: the file that receives the trace; empty: none
  bool help = false;      // /? or /help
  // Bad usage when not empty: what is wrong, in one sentence.
  std::string usage_error;
};

// Splits a command line into parameters: blanks (codes 1 to 32) separate
// them; double quotes group blanks into one parameter and are dropped.
std::vector<std::string> SplitParameters(const std::string& command_line);

// exe_path is the program's full path; params are the parameters after the
// program name. Never throws: a command line that cannot be accepted comes
// back with usage_error set (and help set when /? was among the parameters,
// which then wins).
RunOptions ParseRunOptions(const std::string& exe_path, const std::vector<std::string>& params);

// The text of the help box: every switch, the exit statuses, examples.
std::string UsageText();
