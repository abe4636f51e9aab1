#include "app/silent_setup.h"

#include <memory>

#include "app/destination.h"
#include "app/downgrade.h"
#include "app/exit_status.h"
#include "app/install_result.h"
#include "app/setup_texts.h"
#include "app/uninstaller.h"
#include "install/installer.h"
#include "platform/names.h"

size_t ChooseApplication(const StringList& names, const std::string& wanted) {
  if (names.empty())
    Throw<UsageError>("The medium offers no application ([general] apps is empty)");
  if (wanted.empty()) return 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (EqualsIgnoringAsciiCase(names[i], wanted)) return i;
  }
  std::string offered;
  for (const std::string& name : names) offered += (offered.empty() ? "\"" : ", \"") + name + "\"";
  Throw<UsageError>("The medium offers no application \"" + wanted + "\"; it offers " + offered);
}

AppItem UnattendedItem(const RunOptions& options, const std::string& program_dir) {
  const SetupTexts texts = ReadSetupIni(program_dir);
  const size_t index = ChooseApplication(texts.AppNames, options.app);
  // The catalogue is large (64 slots); it does not belong on the stack.
  auto apps = std::make_unique<AppList>();
  LoadAppList(texts.AppNames, *apps, program_dir);
  AppItem item = apps->Items[index];
  SetScopeAndDestination(texts.Scope, texts.AppNames[index], options.dest, item);
  return item;
}

int RunSilentSetup(const RunOptions& options, const std::string& program_dir, RunTrace& trace) {
  AppItem item;
  try {
    item = UnattendedItem(options, program_dir);
  } catch (const UsageError& error) {
    trace.Line("Bad usage: " + std::string(error.what()));
    return kExitBadUsage;
  } catch (const std::exception& error) {
    trace.Line("Failed: " + std::string(error.what()));
    return kExitFailed;
  }
  if (const int refused = RefuseUnattendedDowngrade(options, item, trace)) return refused;
  trace.Line("Installing " + item.Info.PGroup + " from " + item.Info.Arc + " into " +
             item.Info.Dest);
  Installer installer(item, nullptr, program_dir);
  installer.WaitFor();
  const InstallResult result = ResultOfInstallation(installer, false);
  for (const std::string& line : result.trace) trace.Line(line);
  return result.status;
}

int RunSilentUninstall(const RunOptions& options, RunTrace& trace,
                       const std::function<void(InstallScope)>& after_removal) {
  trace.Line("Removing the installation recorded in " + options.log_path);
  RemovalEnd end{kExitFailed, {}};
  try {
    RemovalReport report;
    UninstallFromLog(
        options.log_path,
        [&trace](const std::string& name) {
          trace.Line("Application: " + name);
          return true;
        },
        &report);
    end = EndOfRemoval(report);
    // An installation that stays registered keeps its uninstaller.
    if (after_removal && end.status != kExitFailed) after_removal(report.scope);
  } catch (const std::exception& error) {
    trace.Line("Failed: " + std::string(error.what()));
    return kExitFailed;
  }
  for (const std::string& line : end.trace) trace.Line(line);
  return end.status;
}
