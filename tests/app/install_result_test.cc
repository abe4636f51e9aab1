#include "app/install_result.h"

#include <gtest/gtest.h>

#include "app/exit_status.h"
#include "install/installer_fixture.h"

namespace {

using Reports = std::vector<int32_t>;

// Cancel pressed at each point of an installation, the installer's steps
// taken one by one: the status says what stayed on the machine.
class CancelTest : public InstallerTest {};

TEST_F(CancelTest, StatusMatchesWhatStayedWhereverCancelLands) {
  struct Case {
    const char* when;
    int32_t at_report;    // the stop request with this report, or -1
    InstallStep at_step;  // else at this step
    int status;
    const char* trace;
  };
  constexpr InstallStep kNoStep = InstallStep::kShortcutsCreated;
  const Case cases[] = {
      {"first file", 0, kNoStep, kExitCancelled, "Cancelled."},
      {"last file", 50, kNoStep, kExitCancelled, "Cancelled."},
      {"shortcuts", -1, InstallStep::kShortcutsCreated, kExitCancelled, "Cancelled."},
      {"after the last stop check", -1, InstallStep::kStopFlagRead, kExitSuccess,
       "Installed: Cancel came after the installation could no longer stop."},
      {"uninstall.exe copied", -1, InstallStep::kUninstallerCopied, kExitSuccess,
       "Installed: Cancel came after the installation could no longer stop."},
      {"entry written", -1, InstallStep::kEntryWritten, kExitSuccess,
       "Installed: Cancel came after the installation could no longer stop."},
      {"with the last report", 100, kNoStep, kExitSuccess,
       "Installed: Cancel came after the installation could no longer stop."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Reset();
    WriteArchive({{"a.txt", "a"}, {"b.txt", "b"}});
    AddLink("a.txt", "Tool");
    InstallResult result{-1, {}};
    RunResult run = Run(
        [&](Installer& installer, int32_t value) {
          if (value == c.at_report) installer.Terminate();
        },
        [&](Installer& installer, InstallStep step) {
          if (c.at_report < 0 && step == c.at_step) installer.Terminate();
        },
        [&](const Installer& installer) { result = ResultOfInstallation(installer, true); });

    EXPECT_FALSE(run.failed) << run.message;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.trace, std::vector<std::string>{c.trace});
    // What the status claims is what the machine holds.
    const bool installed = UninstallKeyPresent(kGroup);
    EXPECT_EQ(installed, c.status == kExitSuccess);
    EXPECT_EQ(Env::Default().FileExists(JoinPath(dest_, "uninstall.exe")), installed);
    EXPECT_EQ(Env::Default().FileExists(JoinPath(dest_, "a.txt")), installed);
  }
}

TEST_F(CancelTest, WithoutCancelAndAfterAFailure) {
  WriteArchive({{"a.txt", "a"}});
  InstallResult result{-1, {}};
  Run({}, {}, [&](const Installer& installer) { result = ResultOfInstallation(installer, false); });
  EXPECT_EQ(result.status, kExitSuccess);
  EXPECT_EQ(result.trace, std::vector<std::string>{"Installed."});

  // A failure is a failure, Cancel or not.
  Reset();
  item_.Info.Arc = "absent.pkg";
  Run({}, {}, [&](const Installer& installer) { result = ResultOfInstallation(installer, true); });
  EXPECT_EQ(result.status, kExitFailed);
  ASSERT_EQ(result.trace.size(), 2u);
  EXPECT_EQ(result.trace[0].rfind("Failed: Cannot open file ", 0), 0u) << result.trace[0];
}

}  // namespace
