#include "app/uninstaller.h"

#include <exception>

#include "app/exit_status.h"
#include "install/install_log.h"
#include "install/install_places.h"
#include "install/rollback_journal.h"
#include "install/installed_entry.h"
#include "install/uninstall_entry.h"
#include "platform/env.h"
#include "platform/in_use.h"
#include "platform/names.h"
#include "sys/file_lib.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"

namespace {

// The log's entries inside the installation's places, or none when the
// log cannot be read whole (the deletion then meets the damage and says so).
StringList EntriesOf(const std::string& log_path, const InstallPlaces& places) {
  StringList entries;
  try {
    LogOpen(log_path);
    for (const std::string& path : LogReadEntries()) {
      if (places.Holds(path)) entries.push_back(path);
    }
  } catch (const std::exception&) {
    entries.clear();
  }
  return entries;
}

// Asks on_held while files of the log are held and it says Retry; false
// when it says Cancel.
bool HeldFilesLetGo(const std::string& log_path, const InstallPlaces& places,
                    const HeldFilesChoice& on_held) {
  LogClose();
  for (;;) {
    const StringList held = HeldAmong(EntriesOf(log_path, places));
    if (held.empty() || !on_held(ApplicationsHolding(held), held)) return held.empty();
  }
}

void Note(Removal removal, const std::string& path, RemovalReport& report) {
  if (removal == Removal::kAtNextStart) report.at_next_start.push_back(path);
  if (removal == Removal::kHeld) report.left.push_back(path);
}

// The installation's uninstall.exe, which its log does not list. Run from
// elsewhere (setup.exe /uninstall LOG), the removal deletes it, so that the
// folder can go too; the running uninstall.exe leaves its own file to the
// next start of Windows (ScheduleSelfDelete), which also removes the folder.
// One that another program holds waits for the next start like any held file.
void RemoveUninstallerUnlessRunning(const std::string& install_folder, NextStart& next,
                                    RemovalReport& done) {
  Env& env = Env::Default();
  const std::string uninstaller = JoinPath(install_folder, "uninstall.exe");
  if (PathKey(env.FullPath(uninstaller)) == PathKey(env.FullPath(env.ExePath()))) return;
  Note(RemoveNowOrAtNextStart(uninstaller, next), uninstaller, done);
}

}  // namespace

bool IsOwnGroupName(const std::string& name) { return IsSafeRelativePath(name); }

StringList HeldAmong(const StringList& paths) {
  StringList held;
  for (const std::string& path : paths) {
    if (IsHeld(path)) held.push_back(path);
  }
  return held;
}

std::string HeldFilesText(const StringList& applications, const StringList& files) {
  constexpr size_t kFilesShown = 10;
  std::string text = applications.empty() ? "Running programs are using these files:\n\n"
                                          : "These programs are using files to be changed:\n\n";
  const StringList& shown = applications.empty() ? files : applications;
  for (size_t i = 0; i < shown.size() && i < kFilesShown; ++i) text += shown[i] + "\n";
  if (shown.size() > kFilesShown) {
    text += "and " + std::to_string(shown.size() - kFilesShown) + " more\n";
  }
  return text + "\nClose them and press Retry, or press Cancel to change nothing.";
}

bool UninstallFromLog(const std::string& log_path, const ConfirmRemoval& confirm,
                      RemovalReport* report, const HeldFilesChoice& on_held,
                      NextStart* given_next) {
  RemovalReport own_report;
  RemovalReport& done = report ? *report : own_report;
  const std::string name = LogOpen(log_path);
  if (!confirm(name)) {
    LogClose();
    return false;
  }
  // Compared in full form: the log may be named by a relative or short
  // path, while its entries hold the paths the installer built.
  const InstallPlaces places(ExtractFilePath(log_path), name);
  // Asked before the entry goes, which is what tells.
  done.scope = IsOwnGroupName(name) ? ScopeOfInstallation(name, places.install_folder())
                                    : InstallScope::kMachine;
  NextStart& next = given_next ? *given_next : NextStartOf(done.scope);
  if (on_held) {
    if (!HeldFilesLetGo(log_path, places, on_held)) {
      done.cancelled_held = true;
      return false;
    }
    LogOpen(log_path);
  }
  // The filter deletes, so that each file's fate is known; the log's own
  // deletion is left with nothing to do. Nothing is acted on through a link.
  LogDeleteFilesWhere([&](const std::string& path) {
    if (!places.Holds(path)) return false;
    const std::string link = places.LinkOnTheWay(path);
    if (link.empty()) {
      Note(RemoveNowOrAtNextStart(path, next), path, done);
    } else {
      done.passed_over.push_back(PassedOverThroughLink(path, link));
    }
    return false;
  });
  // With a held file that nothing will remove, the log and the entry stay
  // for a later removal.
  if (!done.left.empty()) return true;
  Note(RemoveNowOrAtNextStart(log_path, next), log_path, done);
  RemoveUninstallerUnlessRunning(places.install_folder(), next, done);
  const std::string install_folder = WithoutTrailingSeparators(places.install_folder());
  for (const std::string& path : RollbackJournal::RemoveLeftovers(install_folder, next)) {
    done.at_next_start.push_back(path);
  }
  // A group folder reached through a link is left alone, emptied or not.
  std::string group_folder = places.group_folder();
  if (!group_folder.empty()) {
    const std::string link = places.LinkOnTheWay(group_folder);
    if (!link.empty()) {
      done.passed_over.push_back(PassedOverThroughLink(group_folder, link));
      group_folder.clear();
    }
  }
  RemoveEmptyDirs(places.install_folder());
  if (!group_folder.empty()) RemoveEmptyDirs(group_folder);
  for (const std::string& root : {places.install_folder(), group_folder}) {
    if (root.empty()) continue;
    for (const std::string& dir : RemoveFoldersAtNextStart(root, done.at_next_start, next)) {
      done.at_next_start.push_back(dir);
    }
  }
  if (!places.group_folder().empty()) {
    // The path to the Uninstall key is created where missing, as the
    // registry object does when it opens it; only the entry is deleted.
    DeleteUninstallEntry(name, true, done.scope);
  }
  return true;
}

RemovalEnd EndOfRemoval(const RemovalReport& report) {
  RemovalEnd end{kExitSuccess, report.passed_over};
  if (!report.left.empty()) {
    std::string files;
    for (const std::string& path : report.left) files += (files.empty() ? "" : ", ") + path;
    end.status = kExitFailed;
    end.trace.push_back("Failed: running programs hold " + files +
                        ", and their deletion at the next start of Windows could not be planned; "
                        "the installation stays registered so that a later removal can finish");
    return end;
  }
  for (const std::string& path : report.at_next_start) {
    end.trace.push_back("In use, deleted at the next start of Windows: " + path);
  }
  if (report.at_next_start.empty()) {
    end.trace.push_back("Removed.");
  } else {
    end.status = kExitRestartNeeded;
    end.trace.push_back("Removed; Windows must restart to delete the files in use.");
  }
  return end;
}
