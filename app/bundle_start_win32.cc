#include "app/bundle_start_win32.h"

#include <windows.h>

#include <memory>
#include <string>

#include "app/appended_medium.h"
#include "app/exit_status.h"
#include "app/private_folder_win32.h"
#include "app/wizard_view.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/win32/scoped_win.h"
#include "sys/path_utils.h"

namespace {

// Names the trace that the single-file start holds, for the copy it runs.
constexpr char kHeldTraceVariable[] = "SETUP_HELD_TRACE";

void ReportError(const RunOptions& options, RunTrace& trace, const std::string& message) {
  trace.Line("Failed: " + message);
  if (options.ui != UiLevel::kFull) return;
  MessageBoxA(nullptr, ErrorBoxText(message).c_str(), "Setup", MB_OK | MB_ICONERROR);
}

int RunAndWait(const std::string& program) {
  std::string command = "\"" + program + "\"" + CommandLineTail(GetCommandLineA());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    Throw<Exception>("Cannot start " + program);
  }
  ScopedHandle process(info.hProcess);
  ScopedHandle thread(info.hThread);
  WaitForSingleObject(process.get(), INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.get(), &status);
  return static_cast<int>(status);
}

}  // namespace

bool RunAppendedMedium(const RunOptions& options, RunTrace& trace, int* exit_code) {
  const std::string exe = Env::Default().ExePath();
  // One handle from the check to the last byte unpacked, shared for reading
  // only: what was checked is what is unpacked.
  std::unique_ptr<FileStream> file;
  AppendedMedium medium;
  try {
    file = std::make_unique<FileStream>(exe, FileMode::kOpenReadShared);
    if (!FindAppendedMedium(*file, exe, &medium)) return false;
  } catch (const std::exception& e) {
    ReportError(options, trace, e.what());
    *exit_code = kExitFailed;
    return true;
  }
  std::string folder;
  try {
    folder = MakePrivateFolder();
    UnpackAppendedMedium(*file, exe, medium, folder);
    const std::string program = JoinPath(folder, "setup.exe");
    CopyProgramImage(*file, medium.offset, program);
    file.reset();
    if (trace.active()) SetEnvironmentVariableA(kHeldTraceVariable, trace.path().c_str());
    *exit_code = RunAndWait(program);
  } catch (const std::exception& e) {
    ReportError(options, trace, e.what());
    *exit_code = kExitFailed;
  }
  if (!folder.empty()) RemoveUnpackedMedium(folder);
  return true;
}

bool TraceHeldByStarter(const std::string& trace_path) {
  char held[MAX_PATH * 4];
  const DWORD length = GetEnvironmentVariableA(kHeldTraceVariable, held, sizeof held);
  if (length == 0 || length >= sizeof held) return false;
  SetEnvironmentVariableA(kHeldTraceVariable, nullptr);
  return !trace_path.empty() && trace_path == std::string(held, length);
}
