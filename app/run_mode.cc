#include "app/run_mode.h"

#include "platform/names.h"
#include "sys/path_utils.h"
#include "sys/string_utils.h"

namespace {

bool BeginsLikeSwitch(const std::string& param) { return !param.empty() && param[0] == '/'; }

// A destination with redundant trailing separators names the same folder
// without them; a drive's root keeps its one backslash ("C:\\" is "C:\").
std::string TidyFolder(const std::string& path) {
  std::string tidy = WithoutTrailingSeparators(path);
  if (tidy.size() == 2 && tidy[1] == ':' && path.size() > 2) tidy += '\\';
  return tidy;
}

// Takes the switches out of a command line, then reads what remains as the
// run mode. Every parameter is looked at, so /log is known whatever fault
// comes before it; the first fault is the one reported.
class OptionParser {
 public:
  OptionParser(const std::vector<std::string>& params, RunOptions* options)
      : params_(params), options_(options) {}

  void Run() {
    std::vector<std::string> rest;
    for (next_ = 0; next_ < params_.size();) {
      const std::string& param = params_[next_++];
      if (!TakeSwitch(param)) rest.push_back(param);
    }
    if (options_->mode == RunMode::kSetup && rest.size() == 2 && rest[0] == "/uninstall") {
      options_->mode = RunMode::kUninstallBySwitch;
      options_->log_path = rest[1];
    } else {
      options_->ignored = rest;
    }
    if (options_->mode != RunMode::kSetup && (seen_app_ || seen_dir_)) {
      Refuse("/app and /dir apply to setup only, not to a removal");
    }
    if (options_->mode != RunMode::kSetup && options_->allow_downgrade) {
      Refuse("/allowdowngrade applies to setup only, not to a removal");
    }
    if (!options_->dest.empty()) options_->dest = TidyFolder(options_->dest);
  }

 private:
  void Refuse(const std::string& problem) {
    if (options_->usage_error.empty()) options_->usage_error = problem;
  }

  // False when param is none of the switches: it then stays for the run mode.
  bool TakeSwitch(const std::string& param) {
    const size_t equals = param.find('=');
    const std::string name = AsciiLower(param.substr(0, equals));
    const bool has_value = equals != std::string::npos;
    const std::string value = has_value ? param.substr(equals + 1) : std::string();

    if (name == "/?" || name == "/help") {
      if (has_value) Refuse(name + " takes no value");
      else options_->help = true;
    } else if (name == "/quiet" || name == "/passive") {
      const UiLevel level = name == "/quiet" ? UiLevel::kQuiet : UiLevel::kPassive;
      if (has_value) Refuse(name + " takes no value");
      else if (options_->ui == level) Refuse(name + " is given twice");
      else if (options_->ui != UiLevel::kFull) Refuse("/quiet and /passive exclude each other");
      else options_->ui = level;
    } else if (name == "/norestart") {
      // Deployment tools add it out of habit; this program never restarts Windows.
      if (has_value) Refuse(name + " takes no value");
      else if (seen_norestart_) Refuse("/norestart is given twice");
      seen_norestart_ = true;
    } else if (name == "/allowdowngrade") {
      if (has_value) Refuse(name + " takes no value");
      else if (options_->allow_downgrade) Refuse("/allowdowngrade is given twice");
      options_->allow_downgrade = true;
    } else if (name == "/app") {
      TakeValue(name, has_value, value, &seen_app_, &options_->app);
    } else if (name == "/dir") {
      TakeValue(name, has_value, value, &seen_dir_, &options_->dest);
    } else if (name == "/log") {
      TakeValue(name, has_value, value, &seen_log_, &options_->trace_path);
    } else {
      return false;
    }
    return true;
  }

  // The value follows "=" or is the next parameter, unless that begins with
  // '/'. A second use keeps the first value.
  void TakeValue(const std::string& name, bool has_value, const std::string& value, bool* seen,
                 std::string* out) {
    std::string taken = value;
    if (!has_value && next_ < params_.size() && !BeginsLikeSwitch(params_[next_])) {
      taken = params_[next_++];
    }
    if (*seen) return Refuse(name + " is given twice");
    *seen = true;
    if (taken.empty()) return Refuse(name + " needs a value");
    *out = taken;
  }

  const std::vector<std::string>& params_;
  RunOptions* options_;
  size_t next_ = 0;
  bool seen_app_ = false, seen_dir_ = false, seen_log_ = false, seen_norestart_ = false;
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
  OptionParser(params, &options).Run();
  return options;
}

std::string IgnoredWordsLine(const std::vector<std::string>& ignored) {
  std::string line;
  for (const std::string& word : ignored) {
    line += (line.empty() ? "Ignored: \"" : ", \"") + word + "\"";
  }
  return line;
}

std::string UsageText() {
  // Whole lines, short enough for a message box on a small screen: the box
  // breaks a longer line where it likes and shows no tab stops.
  return "Install:  setup.exe [switches]\n"
         "Remove:  uninstall.exe [switches]\n"
         "    or setup.exe /uninstall LOG [switches]\n"
         "\n"
         "/quiet: no window; nothing is asked.\n"
         "/passive: progress only; nothing is asked.\n"
         "/app=NAME: the application to install, as\n"
         "    the wizard lists it (default: the first).\n"
         "/dir=PATH: install into the folder PATH.\n"
         "/log=FILE: write the steps and any failure\n"
         "    to FILE.\n"
         "/uninstall LOG: remove the installation\n"
         "    that the install log LOG records\n"
         "    (written so, in lower case, and with\n"
         "    nothing but LOG and switches after it).\n"
         "/allowdowngrade: with /quiet or /passive,\n"
         "    install over a newer version (without\n"
         "    it that ends with 1638).\n"
         "/norestart: accepted; setup never restarts\n"
         "    Windows.\n"
         "/? or /help: this text.\n"
         "\n"
         "A value may also come as the next word:\n"
         "    /dir \"C:\\My Apps\"\n"
         "Other words are ignored.\n"
         "\n"
         "Exit codes: 0 done; 3010 done once Windows\n"
         "restarts (files were in use); 1602 cancelled;\n"
         "1603 failed; 1638 a newer version is\n"
         "installed; 1639 bad command line.";
}
