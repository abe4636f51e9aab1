// Files that running programs hold, simulated through the POSIX file layer
// (platform/posix/in_use_posix.h): a removal, a re-install and an upgrade
// each meet a held program, a held data file and a held folder, and what
// cannot change now waits for the next start, which the test then plays.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/exit_status.h"
#include "app/install_result.h"
#include "app/uninstaller.h"
#include "install/install_log.h"
#include "install/rollback_journal.h"
#include "installer_fixture.h"
#include "platform/posix/in_use_posix.h"
#include "test_util.h"

namespace {

enum class Op { kRemoval, kReinstall, kUpgrade };

// Whether a line names path, in any spelling of its separators (the POSIX
// side spells found paths with '/').
bool Mentions(const StringList& lines, std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return std::any_of(lines.begin(), lines.end(), [&](std::string line) {
    std::replace(line.begin(), line.end(), '\\', '/');
    return line.find(path) != std::string::npos;
  });
}

class InUseTest : public InstallerTest {
 public:
  void TearDown() override {
    EndSimulatedHolds();
    CarryOutNextStart();  // nothing of one test's plans reaches the next
    InstallerTest::TearDown();
  }

  static ArchiveFiles Version(int n) {
    const std::string v = "v" + std::to_string(n) + " ";
    ArchiveFiles files = {{"app.exe", v + "program"}, {"data\\readme.txt", v + "readme"}};
    if (n == 1) files.push_back({"old\\gone.txt", "only in v1"});
    return files;
  }

  // Installs version n; returns the status and puts the trace in lines.
  int Install(int n, StringList* lines) {
    WriteArchive(Version(n));
    int status = -1;
    Run({}, {}, [&](const Installer& installer) {
      const InstallResult result = ResultOfInstallation(installer, false);
      status = result.status;
      *lines = result.trace;
    });
    return status;
  }

  std::string At(const std::string& relative) { return JoinPath(dest_, relative); }

  std::vector<std::string> BackupFolders() {
    std::vector<std::string> found;
    for (const std::string& entry : Tree(dest_)) {
      if (entry.rfind(".setup-backup", 0) == 0 && entry.back() == '/' &&
          std::count(entry.begin(), entry.end(), '/') == 1) {
        found.push_back(entry);
      }
    }
    return found;
  }
};

TEST_F(InUseTest, HeldFilesWaitForTheNextStartAndNothingStaysForGood) {
  struct Case {
    Op op;
    SimulatedHold hold;
    const char* held;  // below dest
    int status;
    bool named;  // the trace names the held path itself
  };
  const Case cases[] = {
      {Op::kRemoval, SimulatedHold::kProgram, "app.exe", kExitRestartNeeded, true},
      {Op::kRemoval, SimulatedHold::kOpenFile, "data\\readme.txt", kExitRestartNeeded, true},
      {Op::kRemoval, SimulatedHold::kFolder, "data", kExitRestartNeeded, true},
      // A running program is renamed; its backup goes at the next start.
      {Op::kReinstall, SimulatedHold::kProgram, "app.exe", kExitSuccess, false},
      {Op::kReinstall, SimulatedHold::kOpenFile, "data\\readme.txt", kExitRestartNeeded, true},
      {Op::kReinstall, SimulatedHold::kFolder, "data", kExitSuccess, false},
      {Op::kUpgrade, SimulatedHold::kProgram, "app.exe", kExitSuccess, false},
      {Op::kUpgrade, SimulatedHold::kOpenFile, "data\\readme.txt", kExitRestartNeeded, true},
      {Op::kUpgrade, SimulatedHold::kOpenFile, "old\\gone.txt", kExitRestartNeeded, true},
      {Op::kUpgrade, SimulatedHold::kFolder, "old", kExitRestartNeeded, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("op ") + std::to_string(static_cast<int>(c.op)) + ", held " + c.held);
    Reset();
    StringList lines;
    ASSERT_EQ(Install(1, &lines), kExitSuccess);
    // Emptied, so that its content shows whether it was replaced.
    if (c.hold == SimulatedHold::kOpenFile) {
      ASSERT_TRUE(Env::Default().OpenFile(At(c.held), FileMode::kCreate));
    }
    SimulateHold(At(c.held), c.hold);

    int status = -1;
    if (c.op == Op::kRemoval) {
      RemovalReport report;
      ASSERT_TRUE(UninstallFromLog(
          At("install.log"), [](const std::string&) { return true; }, &report));
      const RemovalEnd end = EndOfRemoval(report);
      status = end.status;
      lines = end.trace;
      EXPECT_EQ(end.trace.back(), "Removed; Windows must restart to delete the files in use.");
      EXPECT_FALSE(UninstallKeyPresent(kGroup)) << "all of it is planned, so the entry goes";
    } else {
      status = Install(c.op == Op::kUpgrade ? 2 : 1, &lines);
      EXPECT_TRUE(UninstallKeyPresent(kGroup));
    }
    EXPECT_EQ(status, c.status) << ::testing::PrintToString(lines);
    if (c.named) {
      EXPECT_TRUE(Mentions(lines, At(c.held))) << ::testing::PrintToString(lines);
    }
    // The file that could be moved aside is the new one already.
    if (c.op != Op::kRemoval && c.hold == SimulatedHold::kProgram) {
      EXPECT_EQ(FileBytes(At("app.exe")), c.op == Op::kUpgrade ? "v2 program" : "v1 program");
    }

    CarryOutNextStart();
    if (c.op == Op::kRemoval) {
      // Removed from elsewhere, as here, the removal takes uninstall.exe too.
      EXPECT_EQ(Tree(dest_), std::set<std::string>{});
      continue;
    }
    const int version = c.op == Op::kUpgrade ? 2 : 1;
    for (const auto& [name, bytes] : Version(version)) {
      EXPECT_EQ(FileBytes(At(name)), bytes) << name;
    }
    EXPECT_TRUE(BackupFolders().empty()) << ::testing::PrintToString(Tree(dest_));
    if (version == 2) {
      EXPECT_FALSE(Env::Default().DirectoryExists(At("old")));
    }
  }
}

// Taking over an earlier installation in another folder whose files a
// running program holds: what cannot go now goes at the next start, and
// then nothing of the earlier folder is left.
TEST_F(InUseTest, ATakeOverLeavesHeldFilesOfTheEarlierFolderToTheNextStart) {
  const struct {
    SimulatedHold hold;
    const char* held;  // below the earlier folder
    int status;
  } cases[] = {
      {SimulatedHold::kProgram, "app.exe", kExitSuccess},
      {SimulatedHold::kOpenFile, "data\\readme.txt", kExitRestartNeeded},
      {SimulatedHold::kFolder, "data", kExitRestartNeeded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    Reset();
    const std::string earlier = InDir(*root_, "earlier");
    item_.Info.Dest = earlier;
    StringList lines;
    ASSERT_EQ(Install(1, &lines), kExitSuccess);
    SimulateHold(JoinPath(earlier, c.held), c.hold);
    item_.Info.Dest = dest_;

    EXPECT_EQ(Install(2, &lines), c.status) << ::testing::PrintToString(lines);
    EXPECT_EQ(FileBytes(At("app.exe")), "v2 program");
    if (c.status == kExitRestartNeeded) {
      EXPECT_TRUE(Mentions(lines, JoinPath(earlier, c.held))) << ::testing::PrintToString(lines);
    }

    CarryOutNextStart();
    EXPECT_FALSE(Env::Default().DirectoryExists(earlier)) << ::testing::PrintToString(Tree(earlier));
    EXPECT_TRUE(BackupFolders().empty()) << ::testing::PrintToString(Tree(dest_));
  }
}

// Without a question the removal goes on; with one, Cancel changes nothing
// and Retry looks again.
TEST_F(InUseTest, RetryLooksAgainAndCancelChangesNothing) {
  StringList lines;
  WriteArchive(Version(1));
  ASSERT_EQ(Install(1, &lines), kExitSuccess);
  SimulateHold(At("app.exe"), SimulatedHold::kProgram);
  const std::set<std::string> before = Tree(dest_);

  StringList asked;
  RemovalReport report;
  auto cancel = [&](const StringList&, const StringList& files) {
    asked = files;
    return false;
  };
  EXPECT_FALSE(UninstallFromLog(
      At("install.log"), [](const std::string&) { return true; }, &report, cancel));
  EXPECT_TRUE(report.cancelled_held);
  EXPECT_EQ(asked, StringList{At("app.exe")});
  EXPECT_EQ(Tree(dest_), before);
  EXPECT_TRUE(UninstallKeyPresent(kGroup));
  EXPECT_TRUE(PendingAtNextStart().empty());

  // The user closes the program and presses Retry.
  int questions = 0;
  auto retry = [&](const StringList&, const StringList&) {
    ++questions;
    EndSimulatedHolds();
    return true;
  };
  RemovalReport second;
  EXPECT_TRUE(UninstallFromLog(
      At("install.log"), [](const std::string&) { return true; }, &second, retry));
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(EndOfRemoval(second).status, kExitSuccess);
  EXPECT_EQ(Tree(dest_), std::set<std::string>{});
}

// A re-install over a program that stays running, then its removal before
// the restart: the backup of the old program and the new program both go
// at the next start, and the re-install's backup folder does not stay.
TEST_F(InUseTest, RemovalAfterAReinstallOverARunningProgramTakesTheBackupToo) {
  StringList lines;
  ASSERT_EQ(Install(1, &lines), kExitSuccess);
  SimulateHold(At("app.exe"), SimulatedHold::kProgram);
  ASSERT_EQ(Install(1, &lines), kExitSuccess);
  ASSERT_EQ(BackupFolders().size(), 1u) << "the running program's backup waits";
  SimulateHold(At("app.exe"), SimulatedHold::kProgram);  // the new one runs too
  RemovalReport report;
  ASSERT_TRUE(UninstallFromLog(
      At("install.log"), [](const std::string&) { return true; }, &report));
  EXPECT_EQ(EndOfRemoval(report).status, kExitRestartNeeded);
  CarryOutNextStart();
  EXPECT_EQ(Tree(dest_), std::set<std::string>{});
}

// A finished run's backup folder that a kill kept from going is removed by
// the next run; one whose journal was set aside, or without the mark of a
// finished run, stays.
TEST_F(InUseTest, OnlyAFinishedRunsBackupFolderIsTakenByTheNextRun) {
  StringList lines;
  ASSERT_EQ(Install(1, &lines), kExitSuccess);
  root_->Write("dest/app/.setup-backup/discarded", "");
  root_->Write("dest/app/.setup-backup/1.bak", "earlier");
  root_->Write("dest/app/.setup-backup-2/journal-set-aside", "");
  root_->Write("dest/app/.setup-backup-2/1.bak", "earlier");
  root_->Write("dest/app/.setup-backup-3/1.bak", "kept by a replay");
  ASSERT_EQ(Install(1, &lines), kExitSuccess) << ::testing::PrintToString(lines);
  EXPECT_EQ(BackupFolders(), (std::vector<std::string>{".setup-backup-2/", ".setup-backup-3/"}));
}

TEST_F(InUseTest, TheRemovalTakesAFinishedRunsBackupFolder) {
  StringList lines;
  ASSERT_EQ(Install(1, &lines), kExitSuccess);
  root_->Write("dest/app/.setup-backup/discarded", "");
  root_->Write("dest/app/.setup-backup/1.bak", "earlier");
  SimulateHold(At(".setup-backup\\1.bak"), SimulatedHold::kProgram);
  RemovalReport report;
  ASSERT_TRUE(UninstallFromLog(
      At("install.log"), [](const std::string&) { return true; }, &report));
  EXPECT_TRUE(Mentions(EndOfRemoval(report).trace, At(".setup-backup\\1.bak")))
      << ::testing::PrintToString(EndOfRemoval(report).trace);
  CarryOutNextStart();
  EXPECT_EQ(Tree(dest_), std::set<std::string>{});
}

// Another failure still puts everything back: the running program moved
// aside comes back, the held file was never touched, nothing is planned.
TEST_F(InUseTest, AFailureWithHeldFilesPutsEverythingBack) {
  StringList lines;
  ASSERT_EQ(Install(1, &lines), kExitSuccess);
  SimulateHold(At("app.exe"), SimulatedHold::kProgram);
  SimulateHold(At("data\\readme.txt"), SimulatedHold::kOpenFile);
  const std::set<std::string> before = Tree(dest_);
  // The shortcut's place is taken by a folder, so the upgrade fails after
  // its files.
  AddLink("app.exe", "Tool");
  Env::Default().CreateDirectories(JoinPath(JoinPath(programs_, kGroup), "Tool.lnk"));

  EXPECT_EQ(Install(2, &lines), kExitFailed);
  EXPECT_EQ(Tree(dest_), before);
  EXPECT_EQ(FileBytes(At("app.exe")), "v1 program");
  EXPECT_EQ(FileBytes(At("data\\readme.txt")), "v1 readme");
  EXPECT_TRUE(PendingAtNextStart().empty()) << PendingAtNextStart().size();
}

// Held files removed, then the application installed again before the
// restart: the deletions the removal planned would take the new files, so
// the installation takes them back.
TEST_F(InUseTest, AReinstallBeforeTheRestartKeepsItsFiles) {
  StringList lines;
  ASSERT_EQ(Install(1, &lines), kExitSuccess);
  SimulateHold(At("app.exe"), SimulatedHold::kProgram);
  SimulateHold(At("data\\readme.txt"), SimulatedHold::kOpenFile);
  RemovalReport report;
  ASSERT_TRUE(UninstallFromLog(
      At("install.log"), [](const std::string&) { return true; }, &report));
  ASSERT_EQ(EndOfRemoval(report).status, kExitRestartNeeded);
  EndSimulatedHolds();  // the programs end, Windows has not started anew

  ASSERT_EQ(Install(1, &lines), kExitSuccess) << ::testing::PrintToString(lines);
  CarryOutNextStart();
  for (const auto& [name, bytes] : Version(1)) EXPECT_EQ(FileBytes(At(name)), bytes) << name;
  EXPECT_TRUE(UninstallKeyPresent(kGroup));
}

// Planning for the next start refused: no "Removed.", and the log and the
// entry stay so that a later removal can finish.
TEST_F(InUseTest, ARemovalThatCannotPlanKeepsTheInstallationRegistered) {
  class Refusing : public NextStart {
   public:
    bool Delete(const std::string&) override { return false; }
    bool Replace(const std::string&, const std::string&) override { return false; }
    void Cancel(const std::vector<std::string>&) override {}
    void CancelBelow(const std::string&) override {}
  } refusing;
  StringList lines;
  ASSERT_EQ(Install(1, &lines), kExitSuccess);
  SimulateHold(At("app.exe"), SimulatedHold::kProgram);
  RemovalReport report;
  ASSERT_TRUE(UninstallFromLog(
      At("install.log"), [](const std::string&) { return true; }, &report, {}, &refusing));
  const RemovalEnd end = EndOfRemoval(report);
  EXPECT_EQ(end.status, kExitFailed);
  EXPECT_TRUE(Mentions(end.trace, At("app.exe"))) << ::testing::PrintToString(end.trace);
  EXPECT_TRUE(UninstallKeyPresent(kGroup));
  EXPECT_TRUE(Env::Default().FileExists(At("install.log")));
}

}  // namespace
