#include <windows.h>

#include "app/self_delete.h"
#include "install/user_next_start.h"
#include "platform/env.h"
#include "platform/names.h"
#include "platform/shell.h"
#include "sys/path_utils.h"

void ScheduleSelfDelete(InstallScope scope) {
  const std::string program = Env::Default().ExePath();
  if (scope == InstallScope::kUser) {
    // A request that cannot be made leaves the file, as a refused
    // registration does below; the removal itself is done.
    NextStart& next = UserNextStart();
    if (next.Delete(program)) next.Delete(WithoutTrailingSeparators(ExtractFilePath(program)));
    return;
  }
  // Windows NT reads no wininit.ini; its own list of deletions at the next
  // start does the same there. Registered before wininit.ini is touched, so
  // that a wininit.ini which cannot be written does not cost this way too.
  // Without the right to write the list (or on the old systems that lack
  // the call) the wininit.ini entry is all there is.
  MoveFileExA(program.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  // The install folder holds nothing but this file by now. Deletions at the
  // start run in the order they were registered, so the folder is empty
  // when its turn comes; one that still holds something simply stays.
  std::string folder = ExtractFilePath(program);
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  if (folder.size() > 3) MoveFileExA(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  AppendSelfDeleteEntry(JoinPath(GetWindowsDir(), "wininit.ini"), GetShortPath(program));
}
