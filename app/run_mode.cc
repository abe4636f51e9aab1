#include "app/run_mode.h"

#include "platform/names.h"
#include "sys/path_utils.h"
#include "sys/string_utils.h"

std::vector<std::string> SplitParameters(const std::string& command_line) {
  std::vector<std::string> params;
  size_t pos = 0, end = command_line.size();
  for (;;) {
    while (pos < end && IsBlank(command_line[pos])) ++pos;
    if (pos >= end) break;
    std::string param;
    bool quoted = false;
    for (; pos < end && (quoted || !IsBlank(command_line[pos])); ++pos) {
      if (command_line[pos] == '"') {
        quoted = !quoted;
      } else {
        param += command_line[pos];
      }
    }
    params.push_back(param);
  }
  return params;
}

RunDecision DecideRunMode(const std::string& exe_path, const std::vector<std::string>& params) {
  RunDecision decision;
  if (AsciiLower(ExtractFileName(exe_path)) == "uninstall.exe") {
    decision.mode = RunMode::kUninstallByName;
    decision.log_path = JoinPath(ExtractFilePath(exe_path), "install.log");
  } else if (params.size() == 2 && params[0] == "/uninstall") {
    decision.mode = RunMode::kUninstallBySwitch;
    decision.log_path = params[1];
  }
  return decision;
}
