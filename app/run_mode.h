// Which of its three jobs the program does, decided once from its own path
// and its command line.
#pragma once

#include <string>
#include <vector>

enum class RunMode {
  kSetup,              // the wizard
  kUninstallByName,    // running as uninstall.exe: the log beside the program
  kUninstallBySwitch,  // "/uninstall <log>": the log named on the command line
};

struct RunDecision {
  RunMode mode = RunMode::kSetup;
  std::string log_path;  // empty in setup mode
};

// Splits a command line into parameters: blanks (codes 1 to 32) separate
// them; double quotes group blanks into one parameter and are dropped.
std::vector<std::string> SplitParameters(const std::string& command_line);

// exe_path is the program's full path; params are the parameters after the
// program name.
RunDecision DecideRunMode(const std::string& exe_path, const std::vector<std::string>& params);
