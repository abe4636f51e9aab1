/*
 * Turns the scope text into an InstallScope and tests a destination folder against it. Bad scope
 * text throws, while an unsuitable destination comes back as a message.
 */
#include "config/install_scope.h"

#include "platform/errors.h"
#include "platform/names.h"
#include "sys/path_safety.h"

InstallScope ParseInstallScope(const std::string& value) {
  if (value.empty() || EqualsIgnoringAsciiCase(value, "machine")) return InstallScope::kMachine;
  if (EqualsIgnoringAsciiCase(value, "user")) return InstallScope::kUser;
  Throw<Exception>("scope \"" + value + "\" is neither \"machine\" nor \"user\"");
}

bool IsRelativeFolder(const std::string& dest) {
  // Empty counts as not relative, so DestinationProblem reports nothing for an empty dest per
  // machine.
  if (dest.empty()) return false;
  const bool drive = dest.size() >= 2 && dest[1] == ':';
  return !drive && !IsPathSeparator(dest[0]);
}

std::string DestinationProblem(InstallScope scope, const std::string& dest) {
  if (scope == InstallScope::kMachine) {
    if (!IsRelativeFolder(dest)) return "";
    // For "MyApp" the message suggests C:\Program Files\MyApp.
    return "the destination \"" + dest +
           "\" is relative; an installation for the whole machine needs a full path "
           "(such as C:\\Program Files\\" +
           dest + ")";
  }
  // Only kUser gets here; the reason is both the verdict and the message's ending.
  const std::string reason = UnsafeRelativePathReason(dest);
  if (reason.empty()) return "";
  return "the destination \"" + dest +
         "\" must name a folder below the user's programs folder (relative, without a drive, "
         "a leading backslash or \"..\"): " +
         reason;
}
