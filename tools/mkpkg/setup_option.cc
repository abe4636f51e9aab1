#include "tools/mkpkg/setup_option.h"

#include "platform/env.h"
#include "platform/errors.h"
#include "tools/mkpkg/program_check.h"

void CheckSetupOption(const std::string& program) {
  if (program.empty()) return;
  if (!Env::Default().FileExists(program)) throw Exception("--setup: " + program + " not found");
  const std::string problem = SetupProgramProblem(program);
  if (!problem.empty()) throw Exception("--setup: " + program + " " + problem);
}
