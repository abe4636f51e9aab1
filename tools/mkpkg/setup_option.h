// The --setup PATH option of `mkpkg medium` and `mkpkg bundle`.
#pragma once

#include <string>

// Raises Exception "--setup: PATH not found" when program is not "" and no
// such file exists, or "--setup: PATH " and what SetupProgramProblem finds,
// so that the option, not the description or the medium, is blamed.
void CheckSetupOption(const std::string& program);
