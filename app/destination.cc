#include "app/destination.h"

#include "platform/errors.h"
#include "platform/shell.h"
#include "sys/path_utils.h"

void SetScopeAndDestination(InstallScope scope, const std::string& app, const std::string& dir,
                            AppItem& item) {
  item.Scope = scope;
  if (!dir.empty()) {
    item.Info.Dest = dir;
    return;
  }
  if (scope != InstallScope::kUser) return;
  const std::string problem = DestinationProblem(scope, item.Info.Dest);
  if (!problem.empty()) Throw<Exception>(app + ".ini: [data] dest: " + problem);
  const std::string programs = UserProgramsFolder();
  if (programs.empty()) {
    Throw<Exception>(
        "The folder for the user's programs cannot be found (or its name is "
        "outside the ANSI code page)");
  }
  item.Info.Dest = JoinPath(programs, item.Info.Dest);
}
