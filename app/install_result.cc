#include "app/install_result.h"

#include "app/exit_status.h"

InstallResult ResultOfInstallation(const Installer& installer, bool cancel_requested) {
  if (installer.Failed()) {
    return {kExitFailed,
            {"Failed: " + installer.FailureMessage(),
             "Everything this installation wrote was removed again."}};
  }
  if (installer.Stopped()) return {kExitCancelled, {"Cancelled."}};
  if (cancel_requested) {
    return {kExitSuccess, {"Installed: Cancel came after the installation could no longer stop."}};
  }
  return {kExitSuccess, {"Installed."}};
}
