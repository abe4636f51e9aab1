// Installations for the current user only: the entry's root, the removal
// that finds it, and the destination rules the installer keeps.
#include <gtest/gtest.h>

#include "app/uninstaller.h"
#include "install/installer.h"
#include "install/installed_entry.h"
#include "install/uninstall_entry.h"
#include "installer_fixture.h"
#include "platform/errors.h"

namespace {

// A value of the group's entry below the current user's Uninstall key.
std::string UserEntryValue(const std::string& group, const std::string& name) {
  Registry registry(RegistryRoot::kCurrentUser, RegistryAccess::kRead);
  RegistryValue value;
  if (!OpenUninstallKey(registry, false) || !registry.OpenKey(group, false) ||
      !registry.ReadValue(name, &value)) {
    return "<missing>";
  }
  return value.data.substr(0, value.data.find('\0'));
}

class PerUserTest : public InstallerTest {
 protected:
  void TearDown() override {
    DeleteUninstallEntry(kGroup, false, InstallScope::kUser);
    InstallerTest::TearDown();
  }
};

// The entry goes below the user's key only, with the values a machine's
// gets; the removal finds it there by its InstallLocation and deletes it,
// and leaves alone the machine's entry of the same group (another
// installation, elsewhere).
TEST_F(PerUserTest, TheEntryIsTheUsersAndTheRemovalFindsIt) {
  WriteArchive({{"readme.txt", "hi"}});
  AddLink("readme.txt", "Read me");
  item_.Scope = InstallScope::kUser;
  RunResult run = Run();
  ASSERT_FALSE(run.failed) << run.message;
  EXPECT_EQ(UserEntryValue(kGroup, "DisplayName"), kGroup);
  EXPECT_EQ(UserEntryValue(kGroup, "InstallLocation"), JoinPath(dest_, ""));
  EXPECT_EQ(UserEntryValue(kGroup, "QuietUninstallString"),
            "\"" + JoinPath(dest_, "uninstall.exe") + "\" /quiet");
  EXPECT_FALSE(UninstallKeyPresent(kGroup));
  EXPECT_EQ(ScopeOfInstallation(kGroup, dest_), InstallScope::kUser);
  EXPECT_EQ(ScopeOfInstallation(kGroup, dest_ + "\\"), InstallScope::kUser);
  EXPECT_EQ(ScopeOfInstallation(kGroup, JoinPath(programs_, "elsewhere")), InstallScope::kMachine);

  AppItem machine = item_;
  machine.Scope = InstallScope::kMachine;
  WriteUninstallEntry(machine, {"C:\\Other\\uninstall.exe", 1, "20260101"});
  RemovalReport report;
  ASSERT_TRUE(UninstallFromLog(
      JoinPath(dest_, "install.log"), [](const std::string&) { return true; }, &report));
  EXPECT_EQ(report.scope, InstallScope::kUser);
  EXPECT_EQ(UserEntryValue(kGroup, "DisplayName"), "<missing>");
  EXPECT_EQ(UninstallValue(kGroup, "InstallLocation"), "C:\\Other\\");
  EXPECT_FALSE(Env::Default().FileExists(JoinPath(dest_, "readme.txt")));
}

// A failed per-user installation puts the user's entry back as it was and
// never touches the machine's.
TEST_F(PerUserTest, AFailurePutsBackTheUsersEntry) {
  item_.Scope = InstallScope::kUser;
  WriteUninstallEntry(item_, {"C:\\Before\\uninstall.exe", 1, "20250101"});
  WriteArchive({{"readme.txt", "hi"}});
  RunResult run = Run({}, [](Installer&, InstallStep step) {
    if (step == InstallStep::kEntryWritten) throw Exception("planted failure");
  });
  ASSERT_TRUE(run.failed);
  EXPECT_EQ(UserEntryValue(kGroup, "InstallLocation"), "C:\\Before\\");
  EXPECT_FALSE(UninstallKeyPresent(kGroup));
}

// Relative to whatever folder setup runs in: refused, whatever the scope,
// before anything is written.
TEST_F(PerUserTest, ARelativeDestinationIsRefusedBeforeAnythingIsWritten) {
  WriteArchive({{"readme.txt", "hi"}});
  for (InstallScope scope : {InstallScope::kMachine, InstallScope::kUser}) {
    item_.Scope = scope;
    item_.Info.Dest = "Relative App";
    const std::set<std::string> before = Snapshot();
    RunResult run = Run();
    ASSERT_TRUE(run.failed);
    EXPECT_NE(run.message.find("\"Relative App\" is relative"), std::string::npos) << run.message;
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(Env::Default().DirectoryExists("Relative App"));
    EXPECT_EQ(UserEntryValue(kGroup, "DisplayName"), "<missing>");
    EXPECT_FALSE(UninstallKeyPresent(kGroup));
  }
}

}  // namespace
