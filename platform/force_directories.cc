#include "platform/env.h"
#include "platform/errors.h"

bool ForceDirectories(const std::string& path) {
  if (path.empty()) Throw<EInOutError>("Unable to create directory");
  return Env::Default().CreateDirectories(path);
}
