// A small world for running the Installer: a medium folder with the
// archive, a destination below the test folder, and a Programs folder that
// the Shell Folders value points at. Snapshots of the whole test folder
// show what an installation left behind.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bytes.h"
#include "config/app_list.h"
#include "install/installer.h"
#include "install/uninstall_entry.h"
#include "platform/env.h"
#include "platform/registry.h"
#include "test_dir.h"
#include "test_paths.h"

// Every file and folder below dir, relative, '/' between parts, folders
// ending in '/'.
inline void CollectTree(const std::string& dir, const std::string& prefix,
                        std::set<std::string>* out) {
  std::vector<DirEntry> entries;
  Env::Default().ListDirectory(dir, &entries);
  for (const DirEntry& e : entries) {
    if (e.name == "." || e.name == "..") continue;
    if (e.is_directory && !e.is_link) {
      out->insert(prefix + e.name + "/");
      CollectTree(JoinPath(dir, e.name), prefix + e.name + "/", out);
    } else {
      out->insert(prefix + e.name);
    }
  }
}

inline std::set<std::string> Tree(const std::string& dir) {
  std::set<std::string> out;
  CollectTree(dir, "", &out);
  return out;
}

// A value of a registry key below HKEY_LOCAL_MACHINE's Uninstall key, up to
// its first zero byte; "<missing>" when the key or value is absent.
inline std::string UninstallValue(const std::string& group, const std::string& name) {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kRead);
  if (!OpenUninstallKey(registry, false) || !registry.OpenKey(group, false)) return "<missing>";
  RegistryValue value;
  if (!registry.ReadValue(name, &value)) return "<missing>";
  return value.data.substr(0, value.data.find('\0'));
}

inline bool UninstallKeyPresent(const std::string& group) {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kRead);
  return OpenUninstallKey(registry, false) && registry.OpenKey(group, false);
}

inline void DeleteUninstallKeyOf(const std::string& group) {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
  if (OpenUninstallKey(registry, false)) registry.DeleteKey(group);
}

// A value of the current user's Shell Folders key ("Programs", "Desktop").
inline void SetShellFolder(const char* name, const std::string& folder) {
  Registry registry(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
  for (const char* key :
       {"Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"}) {
    registry.OpenKey(key, true);
  }
  registry.WriteString(name, folder);
}

inline void SetProgramsFolder(const std::string& folder) { SetShellFolder("Programs", folder); }

struct RunResult {
  std::vector<int32_t> reports;
  bool failed = false;
  bool stopped = false;
  std::string message;
  StringList notices;
};

class InstallerTest : public ::testing::Test {
 public:
  static constexpr const char* kGroup = "Demo Group";

  void SetUp() override { Reset(); }

  // A fresh test folder and item, for tests that run several cases.
  void Reset() {
    root_ = std::make_unique<TestDir>();
    item_ = AppItem();
    medium_ = InDir(*root_, "medium");
    dest_ = InDir(*root_, "dest\\app");
    programs_ = InDir(*root_, "programs");
    Env::Default().CreateDirectories(medium_);
    Env::Default().CreateDirectories(programs_);
    SetProgramsFolder(programs_);
    // Named, not made: only tests of desktop shortcuts need it.
    desktop_ = InDir(*root_, "desktop");
    SetShellFolder("Desktop", desktop_);
    DeleteUninstallKeyOf(kGroup);
    item_.Info.Arc = "demo.pkg";
    item_.Info.Dest = dest_;
    item_.Info.PGroup = kGroup;
  }

  void TearDown() override { DeleteUninstallKeyOf(kGroup); }

  void WriteArchive(const ArchiveFiles& files) { WriteCodedArchive(LiteralPackets(ArchiveLayout(files))); }
  void WriteCodedArchive(const std::string& coded) { root_->Write("medium/demo.pkg", coded); }

  void AddLink(const std::string& target, const std::string& name) {
    item_.LinkTargets.push_back(target);
    item_.LinkNames.push_back(name);
    item_.LinkCount = static_cast<int32_t>(item_.LinkNames.size());
  }

  // Runs one installation to its end. on_report sees each report as it is
  // made and on_step each step after the files, both on the installer's
  // thread, with the installer itself; after sees the installer once it has
  // ended.
  RunResult Run(std::function<void(Installer&, int32_t)> on_report = {},
                std::function<void(Installer&, InstallStep)> on_step = {},
                std::function<void(const Installer&)> after = {}) {
    RunResult result;
    std::atomic<Installer*> running{nullptr};
    // The constructor starts the thread before it returns; wait until the
    // test knows the object.
    auto self = [&running]() -> Installer& {
      Installer* known;
      while ((known = running.load()) == nullptr) std::this_thread::yield();
      return *known;
    };
    {
      Installer installer(
          item_,
          [&](int32_t value) {
            result.reports.push_back(value);
            if (on_report) on_report(self(), value);
          },
          medium_,
          [&](InstallStep step) {
            if (on_step) on_step(self(), step);
          });
      running = &installer;
      installer.WaitFor();
      result.failed = installer.Failed();
      result.stopped = installer.Stopped();
      result.message = installer.FailureMessage();
      result.notices = installer.Notices();
      if (after) after(installer);
    }
    return result;
  }

  std::set<std::string> Snapshot() const { return Tree(Base(*root_)); }

  std::unique_ptr<TestDir> root_;
  std::string medium_, dest_, programs_, desktop_;
  AppItem item_;
};
