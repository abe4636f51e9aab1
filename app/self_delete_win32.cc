#include <windows.h>

#include "app/self_delete.h"
#include "platform/env.h"
#include "platform/shell.h"
#include "sys/path_utils.h"

void ScheduleSelfDelete() {
  const std::string program = Env::Default().ExePath();
  AppendSelfDeleteEntry(JoinPath(GetWindowsDir(), "wininit.ini"), GetShortPath(program));
  // Windows NT reads no wininit.ini; its own list of deletions at the next
  // start does the same there. Without the right to write it (or on the old
  // systems that lack the call) the wininit.ini entry is all there is.
  MoveFileExA(program.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}
