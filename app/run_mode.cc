#include "app/run_mode.h"

#include "platform/names.h"
#include "sys/path_utils.h"
#include "sys/string_utils.h"

namespace {

bool IsSwitch(const std::string& param) { return !param.empty() && param[0] == '/'; }

bool IsHelp(const std::string& param) {
  const std::string lower = AsciiLower(param);
  return lower == "/?" || lower == "/help";
}

// Reads one command line front to back; the first problem stops it.
class OptionParser {
 public:
  OptionParser(const std::vector<std::string>& params, RunOptions* options)
      : params_(params), options_(options) {}

  void Run() {
    for (next_ = 0; next_ < params_.size() && options_->usage_error.empty();) {
      Take(params_[next_++]);
    }
    if (!options_->usage_error.empty()) return;
    if (options_->mode != RunMode::kSetup && (seen_app_ || seen_dir_)) {
      Refuse("/app and /dir apply to setup only, not to a removal");
    }
  }

 private:
  void Refuse(const std::string& problem) {
    if (options_->usage_error.empty()) options_->usage_error = problem;
  }

  void Take(const std::string& param) {
    if (!IsSwitch(param)) return Refuse("Unexpected parameter \"" + param + "\"");
    if (IsHelp(param)) return;  // found before parsing began
    const size_t equals = param.find('=');
    const std::string name = AsciiLower(param.substr(0, equals));
    const bool has_value = equals != std::string::npos;
    const std::string value = has_value ? param.substr(equals + 1) : std::string();

    if (name == "/quiet" || name == "/passive") {
      if (has_value) return Refuse(name + " takes no value");
      if (options_->ui != UiLevel::kFull) return Refuse("/quiet and /passive exclude each other");
      options_->ui = name == "/quiet" ? UiLevel::kQuiet : UiLevel::kPassive;
    } else if (name == "/norestart") {
      // Deployment tools add it out of habit; this program never restarts Windows.
      if (has_value) return Refuse(name + " takes no value");
      if (seen_norestart_) return Refuse("/norestart is given twice");
      seen_norestart_ = true;
    } else if (name == "/app") {
      TakeValue(name, has_value, value, &seen_app_, &options_->app);
    } else if (name == "/dir") {
      TakeValue(name, has_value, value, &seen_dir_, &options_->dest);
    } else if (name == "/log") {
      TakeValue(name, has_value, value, &seen_log_, &options_->trace_path);
    } else if (name == "/uninstall") {
      if (options_->mode == RunMode::kUninstallByName) {
        return Refuse("uninstall.exe takes no /uninstall: it removes the installation beside it");
      }
      TakeValue(name, has_value, value, &seen_uninstall_, &options_->log_path);
      if (options_->usage_error.empty()) options_->mode = RunMode::kUninstallBySwitch;
    } else {
      Refuse("Unknown switch \"" + param + "\"");
    }
  }

  // The value follows "=" or is the next parameter, which is then no switch.
  void TakeValue(const std::string& name, bool has_value, const std::string& value, bool* seen,
                 std::string* out) {
    if (*seen) return Refuse(name + " is given twice");
    *seen = true;
    std::string taken = value;
    if (!has_value && next_ < params_.size() && !IsSwitch(params_[next_])) {
      taken = params_[next_++];
    }
    if (taken.empty()) return Refuse(name + " needs a value");
    *out = taken;
  }

  const std::vector<std::string>& params_;
  RunOptions* options_;
  size_t next_ = 0;
  bool seen_app_ = false, seen_dir_ = false, seen_log_ = false, seen_uninstall_ = false,
       seen_norestart_ = false;
};

}  // namespace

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

RunOptions ParseRunOptions(const std::string& exe_path, const std::vector<std::string>& params) {
  RunOptions options;
  if (AsciiLower(ExtractFileName(exe_path)) == "uninstall.exe") {
    options.mode = RunMode::kUninstallByName;
    options.log_path = JoinPath(ExtractFilePath(exe_path), "install.log");
  }
  for (const std::string& param : params) {
    if (IsHelp(param)) options.help = true;
  }
  OptionParser(params, &options).Run();
  return options;
}

std::string UsageText() {
  return "Usage:\n"
         "  setup.exe [/quiet | /passive] [/app=NAME] [/dir=PATH] [/log=FILE]\n"
         "  setup.exe /uninstall LOG [/quiet | /passive] [/log=FILE]\n"
         "  uninstall.exe [/quiet | /passive] [/log=FILE]\n"
         "\n"
         "/quiet\tno window at all\n"
         "/passive\tsetup shows its progress only; nothing asks a question\n"
         "/app=NAME\tthe application to install, a name of [general] apps\n"
         "\t(default: the first)\n"
         "/dir=PATH\tinstall into PATH instead of the application's folder\n"
         "/log=FILE\twrite the steps and any failure message to FILE\n"
         "/uninstall LOG\tremove the installation that LOG records\n"
         "/norestart\taccepted; the program never restarts Windows\n"
         "/? or /help\tthis text\n"
         "\n"
         "A value may also follow as the next parameter: /dir \"C:\\My Apps\".\n"
         "Exit status: 0 done, 1602 cancelled, 1603 failed, 1639 bad command line.";
}
