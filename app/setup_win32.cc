// The program's entry: reads the command line once and hands the run to one
// of three places. The list of switches and bad usage are answered here; an
// unattended run without any window (/quiet, and removal with /passive) goes
// to the silent runner; everything else to the one window, whose creation
// handler does the uninstall modes before the message loop would start.
//
// The exit status says how the run ended (app/exit_status.h); the trace
// (/log=FILE) gets the command line, the words it ignored, the steps and
// that status. Nothing that goes wrong with the trace changes the status.
#include <windows.h>

#include <exception>
#include <memory>

#include "app/bundle_start_win32.h"
#include "app/command_line_win32.h"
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
  std::function<void(InstallScope)> after_removal;
  if (options.mode == RunMode::kUninstallByName) after_removal = ScheduleSelfDelete;
  return RunSilentUninstall(options, trace, after_removal);
}

int RunWithWindow(const RunOptions& options, RunTrace& trace) {
  TSetupForm SetupForm(options, trace);
  if (SetupForm.Terminated()) return SetupForm.ExitCode();
  return SetupForm.Run();
}

// held_trace: the trace belongs to the single-file start that runs this
// copy, which has written the command line and what it ignored, and writes
// the status.
int Run(const RunOptions& options, RunTrace& trace, bool held_trace) {
  if (!held_trace) {
    trace.Line(std::string("Command line: ") + GetCommandLineA());
    const std::string ignored = IgnoredWordsLine(options.ignored);
    if (!ignored.empty()) trace.Line(ignored);
  }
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

// The trace of /log, opened before the command line is judged, so that it
// can say what was wrong with it.
std::unique_ptr<RunTrace> OpenTrace(const RunOptions& options, bool held) {
  if (options.trace_path.empty() || options.help) return std::make_unique<RunTrace>();
  return std::make_unique<RunTrace>(options.trace_path,
                                    held ? RunTrace::Start::kAppend : RunTrace::Start::kFresh);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything can load a library on demand.
  RestrictLibrarySearch();
  RunOptions options = ParseRunOptions(Env::Default().ExePath(), ProgramParameters());
  // A name the code page cannot hold reaches the program as '?'s: refuse it
  // now, not with a file that cannot be created halfway through.
  const std::string outside_code_page = ParameterOutsideCodePage();
  if (options.usage_error.empty()) options.usage_error = outside_code_page;
  // A trace name with '?' for what the code page lacks names no file: the
  // refusal goes to the box, or only to the exit status.
  const bool trace_mangled =
      !outside_code_page.empty() && options.trace_path.find('?') != std::string::npos;
  const bool held = TraceHeldByStarter(options.trace_path);
  int status = kExitFailed;
  std::unique_ptr<RunTrace> trace;
  try {
    trace = trace_mangled ? std::make_unique<RunTrace>() : OpenTrace(options, held);
    status = Run(options, *trace, held);
  } catch (const std::exception& error) {
    // The trace could not be opened (or something no handler expected):
    // say so where it can still be seen.
    if (options.ui == UiLevel::kFull) ShowBox(ErrorBoxText(error.what()), MB_ICONERROR);
    return kExitFailed;
  }
  if (!held) trace->Line("Exit status: " + std::to_string(status));
  // A trace that could not be written is reported, but the status stays
  // what the run did.
  if (!trace->failure().empty() && options.ui == UiLevel::kFull) {
    ShowBox(ErrorBoxText(trace->failure()), MB_ICONERROR);
  }
  return status;
}
