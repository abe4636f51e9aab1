// The program's entry: reads the command line once and hands the run to one
// of three places. The list of switches and bad usage are answered here; an
// unattended run without any window (/quiet, and removal with /passive) goes
// to the silent runner; everything else to the one window, whose creation
// handler does the uninstall modes before the message loop would start.
//
// The exit status says how the run ended (app/exit_status.h); the trace
// (/log=FILE) gets the command line, the steps and that status.
#include <windows.h>

#include <exception>
#include <memory>

#include "app/bundle_start_win32.h"
#include "app/dll_search_win32.h"
#include "app/exit_status.h"
#include "app/main_form_win32.h"
#include "app/run_mode.h"
#include "app/run_trace.h"
#include "app/self_delete.h"
#include "app/silent_setup.h"
#include "app/wizard_view.h"
#include "platform/env.h"
#include "sys/path_utils.h"

namespace {

constexpr char kApplicationTitle[] = "Setup";

// The parameters after the program's own name.
std::vector<std::string> ProgramParameters() {
  std::vector<std::string> params = SplitParameters(GetCommandLineA());
  if (!params.empty()) params.erase(params.begin());
  return params;
}

void ShowBox(const std::string& text, UINT icon) {
  MessageBoxA(nullptr, text.c_str(), kApplicationTitle, MB_OK | icon);
}

bool RunsWithoutWindow(const RunOptions& options) {
  return options.ui == UiLevel::kQuiet ||
         (options.ui == UiLevel::kPassive && options.mode != RunMode::kSetup);
}

int RunWithoutWindow(const RunOptions& options, RunTrace& trace) {
  if (options.mode == RunMode::kSetup) {
    return RunSilentSetup(options, ExtractFilePath(Env::Default().ExePath()), trace);
  }
  std::function<void()> after_removal;
  if (options.mode == RunMode::kUninstallByName) after_removal = ScheduleSelfDelete;
  return RunSilentUninstall(options, trace, after_removal);
}

int RunWithWindow(const RunOptions& options, RunTrace& trace) {
  TSetupForm SetupForm(options, trace);
  if (SetupForm.Terminated()) return SetupForm.ExitCode();
  return SetupForm.Run();
}

int Run(const RunOptions& options, RunTrace& trace) {
  trace.Line(std::string("Command line: ") + GetCommandLineA());
  if (options.help) {
    ShowBox(UsageText(), MB_ICONINFORMATION);
    return kExitSuccess;
  }
  if (!options.usage_error.empty()) {
    trace.Line("Bad usage: " + options.usage_error);
    // Only a full run may stop to ask for an OK.
    if (options.ui == UiLevel::kFull) {
      ShowBox(options.usage_error + ".\n\n" + UsageText(), MB_ICONERROR);
    }
    return kExitBadUsage;
  }
  // A single-file installer runs a plain copy of itself on its medium,
  // with the same command line.
  int bundle_status = kExitFailed;
  if (options.mode == RunMode::kSetup && RunAppendedMedium(options, trace, &bundle_status)) {
    return bundle_status;
  }
  return RunsWithoutWindow(options) ? RunWithoutWindow(options, trace)
                                    : RunWithWindow(options, trace);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything can load a library on demand.
  RestrictLibrarySearch();
  const RunOptions options = ParseRunOptions(Env::Default().ExePath(), ProgramParameters());
  int status = kExitFailed;
  std::unique_ptr<RunTrace> trace;
  try {
    trace = options.trace_path.empty() || options.help
                ? std::make_unique<RunTrace>()
                : std::make_unique<RunTrace>(options.trace_path);
    status = Run(options, *trace);
    trace->Line("Exit status: " + std::to_string(status));
  } catch (const std::exception& error) {
    // The trace itself failed (or something no handler expected): say so
    // where it can still be seen.
    if (options.ui == UiLevel::kFull) ShowBox(ErrorBoxText(error.what()), MB_ICONERROR);
    status = kExitFailed;
  }
  return status;
}
