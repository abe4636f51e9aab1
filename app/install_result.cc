#include "app/install_result.h"

#include "app/exit_status.h"

namespace {

InstallResult EndOfInstallation(const Installer& installer, bool cancel_requested) {
  if (installer.Failed()) {
    return {kExitFailed,
            {"Failed: " + installer.FailureMessage(),
             "Everything this installation wrote was removed again."}};
  }
  if (installer.Stopped()) return {kExitCancelled, {"Cancelled."}};
  if (installer.RestartNeeded()) {
    return {kExitRestartNeeded,
            {"Installed; Windows must restart to finish with the files in use."}};
  }
  if (cancel_requested) {
    return {kExitSuccess, {"Installed: Cancel came after the installation could no longer stop."}};
  }
  return {kExitSuccess, {"Installed."}};
}

}  // namespace

InstallResult ResultOfInstallation(const Installer& installer, bool cancel_requested) {
  InstallResult result = EndOfInstallation(installer, cancel_requested);
  // What the installer has to say about the earlier installation comes
  // before the end.
  std::vector<std::string> lines = installer.Notices();
  lines.insert(lines.end(), result.trace.begin(), result.trace.end());
  result.trace = lines;
  return result;
}
