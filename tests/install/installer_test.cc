/*
 * Runs whole installations and compares what they leave behind: files, shortcuts, install.log, the
 * uninstall entry, progress reports and the error message. A test puts an archive on the medium
 * with WriteArchive or WriteCodedArchive, adjusts the shared item_ and then calls Run, whose
 * RunResult holds the outcome. Where a stop or a refusal must leave no trace, Snapshot is taken
 * after all arranging and just before Run, and the one taken afterwards must equal it. Loops call
 * Reset where one case must not see the tree or the settings of the case before.
 */
#include "install/installer.h"

#include <gtest/gtest.h>

#include "install/archive_checksum.h"
#include "install/archive_record.h"
#include "install/uninstall_entry.h"
#include "installer_fixture.h"
#include "platform/file_stream.h"
#include "test_util.h"
#include "lzma_streams.h"
#include "zstd_frames.h"

namespace {

using Reports = std::vector<int32_t>;

// Coded archive bytes followed by the checksum packet mkpkg writes.
std::string Sealed(const std::string& coded) {
  // Both the length and the CRC-64 are taken over the coded bytes, not over the layout they decode
  // to, so the packet can be checked without decoding anything.
  return coded + ChecksumPacket(static_cast<int64_t>(coded.size()),
                                Crc64::Of(coded.data(), coded.size()));
}

// A count of 4 gives f0.txt, sub\f1.txt, sub\deeper\f2.txt and f3.txt; a count of 0 gives an empty
// list. The number in each name keeps the names distinct.
ArchiveFiles NumberedFiles(int count) {
  ArchiveFiles files;
  for (int i = 0; i < count; ++i) {
    // Spread over nested folders, so that clean-up has folders to remove.
    std::string folder = i % 3 == 0 ? "" : i % 3 == 1 ? "sub\\" : "sub\\deeper\\";
    files.push_back({folder + "f" + std::to_string(i) + ".txt", "body " + std::to_string(i)});
  }
  return files;
}

TEST_F(InstallerTest, InstallsFilesShortcutsLogAndUninstallEntry) {
  // The same installation with and without a trailing backslash on the
  // destination must give the same paths everywhere.
  for (const char* ending : {"", "\\"}) {
    SCOPED_TRACE(ending);
    Reset();
    // Only the ending varies; the expectations below are all built from dest_ without it, so a
    // doubled or missing backslash in any path shows up as a mismatch.
    item_.Info.Dest = dest_ + ending;
    WriteArchive({{"readme.txt", "hi"}, {"data\\empty.dat", ""}});
    AddLink("readme.txt", "Read me");
    AddLink("data\\empty.dat", "Sub\\Data");

    RunResult run = Run();

    EXPECT_FALSE(run.failed) << run.message;
    EXPECT_EQ(run.reports, (Reports{0, 50, 100}));
    EXPECT_EQ(FileBytes(JoinPath(dest_, "readme.txt")), "hi");
    EXPECT_EQ(FileBytes(JoinPath(dest_, "data\\empty.dat")), "");
    std::string group_dir = JoinPath(programs_, kGroup);
    std::string link1 = JoinPath(group_dir, "Read me.lnk");
    std::string link2 = JoinPath(group_dir, "Sub\\Data.lnk");
#ifndef _WIN32
    // Off Windows a shortcut is a plain text file, so its target and working folder can be
    // compared. The working folder is the folder of the target, with its trailing backslash, not
    // the destination as such: the link to data\empty.dat starts in data\.
    EXPECT_EQ(FileBytes(link1), "target=" + JoinPath(dest_, "readme.txt") +
                                    "\nworkdir=" + JoinPath(dest_, "") + "\n");
    EXPECT_EQ(FileBytes(link2), "target=" + JoinPath(dest_, "data\\empty.dat") +
                                    "\nworkdir=" + JoinPath(dest_, "data\\") + "\n");
#else
    EXPECT_TRUE(Env::Default().FileExists(link1));
    EXPECT_TRUE(Env::Default().FileExists(link2));
#endif
    // The count of 4 covers the two files and the two shortcuts; the group name stands between the
    // count and the entries and is not counted. Files come before shortcuts, each in the order
    // given. The log lists neither itself nor uninstall.exe.
    EXPECT_EQ(FileBytes(JoinPath(dest_, "install.log")),
              Int32Bytes(4) + Counted(kGroup) + Counted(JoinPath(dest_, "readme.txt")) +
                  Counted(JoinPath(dest_, "data\\empty.dat")) + Counted(link1) + Counted(link2));
    std::string uninstaller = JoinPath(dest_, "uninstall.exe");
    // The uninstaller is a copy of the running program, which here is the test program itself.
    EXPECT_EQ(FileBytes(uninstaller), FileBytes(Env::Default().ExePath()));
    EXPECT_EQ(UninstallValue(kGroup, "DisplayName"), kGroup);
    EXPECT_EQ(UninstallValue(kGroup, "UninstallString"), "\"" + uninstaller + "\"");
    EXPECT_EQ(UninstallValue(kGroup, "InstallLocation"), JoinPath(dest_, ""));
    // The value depends on the day the test runs, so only its length is compared.
    EXPECT_EQ(UninstallValue(kGroup, "InstallDate").size(), 8u);
    // Without this the second pass could find the values of the first one and pass without writing
    // its own.
    DeleteUninstallKeyOf(kGroup);
  }
}

// With n files, the report for file i, counted from 0, is 100 * i / n rounded to the nearest whole
// number, halves to the even one, and a single 100 ends the run. For 8 files, 12.5 gives 12 and
// 37.5 gives 38. Without files the closing 100 is the only report.
TEST_F(InstallerTest, ReportsProgressPerFileThenHundred) {
  struct Case {
    int files;
    Reports reports;
  };
  const std::vector<Case> cases = {
      {0, {100}},
      {1, {0, 100}},
      {3, {0, 33, 67, 100}},
      {4, {0, 25, 50, 75, 100}},
      {8, {0, 12, 25, 38, 50, 62, 75, 88, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    Reset();
    WriteArchive(NumberedFiles(c.files));
    RunResult run = Run();
    EXPECT_FALSE(run.failed) << run.message;
    EXPECT_EQ(run.reports, c.reports);
  }
}

TEST_F(InstallerTest, TwoHundredFilesHoldTheLastReportAt99) {
  WriteArchive(NumberedFiles(200));
  RunResult run = Run();
  // One report for each of the 200 files and the closing 100. This is an ASSERT because the lines
  // below index into the vector, and a shorter one would be read past its end.
  ASSERT_EQ(run.reports.size(), 201u);
  // Halves go to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
  EXPECT_EQ(run.reports[1], 0);
  EXPECT_EQ(run.reports[3], 2);
  EXPECT_EQ(run.reports[5], 2);
  // 99.5 would round to 100, which only the end may report.
  EXPECT_EQ(Reports(run.reports.end() - 5, run.reports.end()), (Reports{98, 98, 99, 99, 100}));
}

// All ten stops share one archive and one tree without a Reset: each stopped run has to restore
// the tree, or the next pass starts from leftovers.
TEST_F(InstallerTest, StopAfterAnyFileLeavesNothingBehind) {
  ArchiveFiles files = NumberedFiles(10);
  WriteArchive(files);
  AddLink("f0.txt", "Tool");
  // The full series for ten files, without the closing 100. A stop at report k keeps the first k +
  // 1 of them: for stop_at 3 that is 0, 10, 20, 30 and then 100.
  const Reports all = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  for (int stop_at = 0; stop_at < 10; ++stop_at) {
    SCOPED_TRACE(stop_at);
    std::set<std::string> before = Snapshot();
    int seen = 0;
    RunResult run = Run([&](Installer& installer, int32_t) {
      // Counts reports rather than comparing values, and the count moves on with each call, so the
      // request is made exactly once, at report number stop_at.
      if (seen++ == stop_at) installer.Terminate();
    });

    // A stop that was asked for is not a failure: the run ends without an error and still closes
    // with 100.
    EXPECT_FALSE(run.failed) << run.message;
    Reports expected(all.begin(), all.begin() + stop_at + 1);
    expected.push_back(100);
    EXPECT_EQ(run.reports, expected);
    // No shortcut was made, so not even the program group's folder exists.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(UninstallKeyPresent(kGroup));
  }
}

TEST_F(InstallerTest, StopKeepsWhatWasThereBefore) {
  // This file makes the destination exist beforehand, so clean-up must remove only what the run
  // added: the folder "new" goes, the destination and keep.txt stay.
  root_->Write("dest/keep.txt", "not ours");
  WriteArchive({{"keep.txt.new", "x"}, {"new\\y", "y"}});
  std::set<std::string> before = Snapshot();
  RunResult run = Run([](Installer& installer, int32_t value) {
    // With two files, 50 is the report of the second one, so both files have been handed over when
    // the stop is asked for.
    if (value == 50) installer.Terminate();
  });
  EXPECT_EQ(run.reports, (Reports{0, 50, 100}));
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(InstallerTest, StopRemovesTheFoldersMadeForTheDestinationAlsoWithTrailingBackslash) {
  // The trailing backslash leaves an empty last component in the path; clean-up must still find
  // and remove the destination folder itself.
  item_.Info.Dest = dest_ + "\\";
  WriteArchive({{"a", "a"}});
  std::set<std::string> before = Snapshot();
  RunResult run = Run([](Installer& installer, int32_t) { installer.Terminate(); });
  EXPECT_EQ(run.reports, (Reports{0, 100}));
  EXPECT_EQ(Snapshot(), before);
}

// A stop request at each step after the files: before the flag's last
// reading it is honoured (every file and shortcut goes again, the program
// group's folder stays); after it the installation stays complete.
TEST_F(InstallerTest, StopAtEachStepAfterTheFiles) {
  const struct {
    InstallStep step;
    bool stopped;
  } cases[] = {
      {InstallStep::kShortcutsCreated, true},
      {InstallStep::kStopFlagRead, false},
      {InstallStep::kUninstallerCopied, false},
      {InstallStep::kEntryWritten, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    Reset();
    WriteArchive({{"a.txt", "a"}, {"sub\\b.txt", "b"}});
    AddLink("a.txt", "Tool");
    AddLink("sub\\b.txt", "Extra\\B");
    std::set<std::string> expected = Snapshot();
    // The first argument, the progress callback, stays empty: the stop is asked for only from the
    // step callback, at exactly the step of this case.
    RunResult run = Run({}, [&](Installer& installer, InstallStep step) {
      if (step == c.step) installer.Terminate();
    });

    EXPECT_FALSE(run.failed) << run.message;
    // The flag's last reading divides the cases: a request at kShortcutsCreated is still seen,
    // while one at kStopFlagRead already comes too late and the run counts as complete.
    EXPECT_EQ(run.stopped, c.stopped);
    EXPECT_EQ(run.reports, (Reports{0, 50, 100}));
    if (c.stopped) {
      // Extra comes from the shortcut name "Extra\B". A stop leaves these two folders empty,
      // unlike a failure, which removes the group folders it made as well.
      expected.insert({"programs/Demo Group/", "programs/Demo Group/Extra/"});
      EXPECT_EQ(Snapshot(), expected);
      EXPECT_FALSE(UninstallKeyPresent(kGroup));
    } else {
      EXPECT_EQ(FileBytes(JoinPath(dest_, "sub\\b.txt")), "b");
      EXPECT_TRUE(Env::Default().FileExists(JoinPath(dest_, "uninstall.exe")));
      EXPECT_TRUE(Env::Default().FileExists(JoinPath(programs_, "Demo Group\\Extra\\B.lnk")));
      EXPECT_EQ(UninstallValue(kGroup, "DisplayName"), kGroup);
    }
  }
}

// One way for an installation to fail, with the message and the reports it must give. Both
// functions take the fixture as an argument because the paths they need are known only while the
// test runs.
struct FailureCase {
  const char* what;
  // The lambdas reach the fixture through a reference to InstallerTest, the base class, so the
  // members they use must be public there; protected ones would not compile.
  std::function<void(InstallerTest&)> arrange;
  std::function<std::string(InstallerTest&)> message;
  Reports reports;
};

TEST_F(InstallerTest, FailuresAreReportedAndLeaveNothingBehind) {
  const std::vector<FailureCase> cases = {
      {"missing archive",
       [](InstallerTest& t) { t.item_.Info.Arc = "absent.pkg"; },
       [](InstallerTest& t) { return "Cannot open file " + JoinPath(t.medium_, "absent.pkg"); },
       {100}},
      {"name table shorter than its count",
       [](InstallerTest& t) {
         // The table announces two names and holds one, so reading the second runs off the end of
         // the data. That happens before any file is written, hence no report but the 100.
         t.WriteCodedArchive(LiteralPackets(Int32Bytes(2) + Counted("a.txt")));
       },
       [](InstallerTest&) { return "Stream read error"; },
       {100}},
      {"empty destination",
       [](InstallerTest& t) {
         t.WriteArchive({{"a.txt", "a"}});
         t.item_.Info.Dest = "";
       },
       [](InstallerTest&) { return "Unable to create directory"; },
       {100}},
      {"a file that cannot be created",
       [](InstallerTest& t) {
         // Last, as files are created on the writing threads: a failure
         // there comes out at the next file handed over, or at the end.
         t.WriteArchive({{"a.txt", "a"}, {"c.txt", "c"}, {"blocked\\b.txt", "b"}});
         // A file stands where the installation needs a folder.
         t.root_->Write("dest/app/blocked", "not ours");
       },
       [](InstallerTest& t) { return "Cannot create file " + JoinPath(t.dest_, "blocked\\b.txt"); },
       {0, 33, 67, 100}},
      {"archive ends inside a body",
       [](InstallerTest& t) {
         // Cutting 4 bytes leaves "012345" of the second body. The archive carries neither a
         // checksum packet nor a record, so the cut shows only when that body is read, after a.txt
         // was reported with 0; the 50 of the second file is never reached.
         std::string layout = ArchiveLayout({{"a.txt", "a"}, {"sub\\b.txt", "0123456789"}});
         t.WriteCodedArchive(LiteralPackets(layout.substr(0, layout.size() - 4)));
       },
       [](InstallerTest&) { return "Stream read error"; },
       {0, 100}},
      {"a shortcut that cannot be saved",
       [](InstallerTest& t) {
         // The first shortcut is saved before the second fails, so the run has a file and a
         // finished shortcut to take back.
         t.WriteArchive({{"a.txt", "a"}});
         t.AddLink("a.txt", "First");
         t.AddLink("a.txt", "Second");
         // A folder stands where the second shortcut file should go.
         Env::Default().CreateDirectories(JoinPath(JoinPath(t.programs_, kGroup), "Second.lnk"));
       },
       [](InstallerTest&) { return "failed to create shortcut (Save)"; },
       {0, 100}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    c.arrange(*this);
    // Taken after arrange, so that what the case planted, such as the file "blocked" or the folder
    // Second.lnk, counts as there before and has to survive the clean-up.
    std::set<std::string> before = Snapshot();

    RunResult run = Run();

    EXPECT_TRUE(run.failed);
    // The message is built only now, from the paths that Reset and arrange left in the fixture.
    EXPECT_EQ(run.message, c.message(*this));
    EXPECT_EQ(run.reports, c.reports);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(UninstallKeyPresent(kGroup));
  }
}

#ifndef _WIN32
// The in-memory registry refuses a key name holding a backslash; here that
// stands in for an Uninstall key that cannot be written, which is the last
// step of an installation, so everything before it must be undone.
TEST_F(InstallerTest, FailedRegistrationUndoesTheWholeInstallation) {
  // The group passes the name checks, and as a folder it is simply nested, so files and shortcuts
  // are made normally; only the registry key of the same name is refused.
  item_.Info.PGroup = "Games\\Demo";
  WriteArchive({{"a.txt", "a"}, {"sub\\b.txt", "b"}});
  AddLink("a.txt", "Tool");
  std::set<std::string> before = Snapshot();

  RunResult run = Run();

  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.message, "Failed to set data for 'DisplayName'");
  EXPECT_EQ(run.reports, (Reports{0, 50, 100}));
  // Files, shortcut, group folders, log and uninstall.exe are all gone.
  EXPECT_EQ(Snapshot(), before);
}
#endif

TEST_F(InstallerTest, HostileGroupAndShortcutNamesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* group;
    const char* link_name;
    const char* message_part;
  };
  // The first ten entries vary the group and keep a good shortcut name, the rest do the reverse.
  // On Windows "C:Evil" is relative to the current folder of drive C, and "Good:stream" names a
  // stream within a file, so a colon is refused even without a backslash. Windows also drops
  // trailing dots, which makes "..." no name of its own.
  const std::vector<Case> cases = {
      {"", "Tool", "Unsafe program group \"\""},
      {"\\Evil", "Tool", "Unsafe program group \"\\Evil\""},
      {"..", "Tool", "Unsafe program group \"..\""},
      {"Games\\..\\..\\Evil", "Tool", "Unsafe program group"},
      {"C:\\Evil", "Tool", "Unsafe program group"},
      {"C:Evil", "Tool", "Unsafe program group"},
      {"Good:stream", "Tool", "Unsafe program group"},
      // The group folder would be the Programs folder itself.
      {".", "Tool", "Unsafe program group \".\" (it names its own folder with '.')"},
      {"Games\\.", "Tool", "Unsafe program group"},
      {"...", "Tool", "Unsafe program group"},
      {kGroup, ".\\Tool", "Unsafe shortcut name \".\\Tool\""},
      {kGroup, "..\\..\\Startup\\Evil", "Unsafe shortcut name \"..\\..\\Startup\\Evil\""},
      {kGroup, "\\Evil", "Unsafe shortcut name"},
      {kGroup, "C:\\Evil", "Unsafe shortcut name"},
      {kGroup, "x:y", "Unsafe shortcut name"},
      {kGroup, "", "Unsafe shortcut name \"\""},
  };
  // Written once for all cases: every run is refused before it changes the tree, so there is
  // nothing to reset but the names in item_.
  WriteArchive({{"a.txt", "a"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " / " + c.link_name);
    item_.Info.PGroup = c.group;
    // Both lists are emptied together, as a target and a name belong to each other by position.
    // Shortcuts left from the case before could cause the refusal in place of this one's.
    item_.LinkTargets.clear();
    item_.LinkNames.clear();
    // A good shortcut stands before the bad one: the names must all be checked before the first
    // shortcut or file is made, not each as its turn comes.
    AddLink("a.txt", "Fine");
    AddLink("a.txt", c.link_name);
    std::set<std::string> before = Snapshot();

    RunResult run = Run();

    EXPECT_TRUE(run.failed);
    EXPECT_NE(run.message.find(c.message_part), std::string::npos) << run.message;
    EXPECT_EQ(run.reports, (Reports{100}));
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(InstallerTest, GroupMessageSaysWhatTheNameIsFor) {
  item_.Info.PGroup = "..\\Evil";
  WriteArchive({});
  RunResult run = Run();
  EXPECT_EQ(run.message,
            "Unsafe program group \"..\\Evil\" (it leads out of its folder with '..'): it names "
            "the uninstall registry key and the folder of the shortcuts");
}

TEST_F(InstallerTest, MoreShortcutsThanTargetsIsRefused) {
  WriteArchive({});
  AddLink("a.txt", "Tool");
  // AddLink supplied one target and one name; a loop trusting this count would read past the end
  // of both lists.
  item_.LinkCount = 2;
  RunResult run = Run();
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.message, "The application lists 2 shortcuts but fewer targets or names");
}

TEST_F(InstallerTest, EmptyArchiveStillMakesShortcutsAndRegisters) {
  WriteArchive({});
  // The target is not in the archive, which is no error: a shortcut may point to a file this
  // installation did not bring.
  AddLink("tool.exe", "Tool");
  RunResult run = Run();
  EXPECT_FALSE(run.failed) << run.message;
  EXPECT_EQ(run.reports, (Reports{100}));
  std::string link = JoinPath(JoinPath(programs_, kGroup), "Tool.lnk");
  EXPECT_EQ(FileBytes(JoinPath(dest_, "install.log")),
            Int32Bytes(1) + Counted(kGroup) + Counted(link));
  EXPECT_EQ(UninstallValue(kGroup, "DisplayName"), kGroup);
}

TEST_F(InstallerTest, EstimatedSizeCountsEveryFileWrittenAndTheUninstaller) {
  WriteArchive({{"a.bin", std::string(3000, 'a')}, {"sub\\b.bin", std::string(2000, 'b')}});
  RunResult run = Run();
  ASSERT_FALSE(run.failed) << run.message;
  // The two bodies, 3000 + 2000 bytes, and the copy of the running program that becomes
  // uninstall.exe. The install.log is not counted.
  const int64_t bytes = 5000 + static_cast<int64_t>(FileBytes(Env::Default().ExePath()).size());
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kRead);
  ASSERT_TRUE(OpenUninstallKey(registry, false));
  ASSERT_TRUE(registry.OpenKey(kGroup, false));
  RegistryValue size;
  ASSERT_TRUE(registry.ReadValue("EstimatedSize", &size));
  EXPECT_EQ(size.kind, RegistryValueKind::kDword);
  // The entry holds KiB, rounded up: 5000 bytes alone would give (5000 + 1023) / 1024 = 5.
  EXPECT_EQ(size.data, Int32Bytes(static_cast<int32_t>((bytes + 1023) / 1024)));
}

TEST_F(InstallerTest, InstallingAgainReplacesFilesLogAndEntry) {
  WriteArchive({{"a.txt", "first"}, {"old.txt", "old"}});
  ASSERT_FALSE(Run().failed);
  WriteArchive({{"a.txt", "second"}});
  RunResult run = Run();
  EXPECT_FALSE(run.failed) << run.message;
  EXPECT_EQ(FileBytes(JoinPath(dest_, "a.txt")), "second");
  // The log is replaced, not extended: its count is 1, and old.txt of the first installation is no
  // longer listed.
  EXPECT_EQ(FileBytes(JoinPath(dest_, "install.log")),
            Int32Bytes(1) + Counted(kGroup) + Counted(JoinPath(dest_, "a.txt")));
  EXPECT_EQ(UninstallValue(kGroup, "UninstallString"),
            "\"" + JoinPath(dest_, "uninstall.exe") + "\"");
}

TEST_F(InstallerTest, SealedArchiveInstallsItsFilesOnly) {
  WriteCodedArchive(Sealed(LiteralPackets(ArchiveLayout({{"a.txt", "alpha"}, {"sub\\b.txt", ""}}))));
  RunResult run = Run();
  EXPECT_FALSE(run.failed) << run.message;
  EXPECT_EQ(FileBytes(JoinPath(dest_, "a.txt")), "alpha");
  EXPECT_EQ(FileBytes(JoinPath(dest_, "sub\\b.txt")), "");
  // The whole tree is compared, so a checksum packet taken for a file or for file data would show.
  EXPECT_EQ(Tree(dest_), (std::set<std::string>{"a.txt", "sub/", "sub/b.txt", "install.log",
                                                "uninstall.exe"}));
}

// A damaged byte anywhere, in the files' bytes or in the checksum itself,
// stops the installation before the destination or the log exist.
TEST_F(InstallerTest, DamagedArchiveIsRefusedBeforeAnythingIsWritten) {
  const std::string sealed =
      Sealed(LiteralPackets(ArchiveLayout({{"a.txt", "alpha"}, {"sub\\b.txt", "beta"}})));
  // The offset where the checksum packet begins; the bytes before it are the coded files. The
  // offsets below fall on both sides of this border, and kChecksumPacketSize must stay above 20
  // for packet + 20 to lie within the string.
  const size_t packet = sealed.size() - kChecksumPacketSize;
  const size_t offsets[] = {0, 4, packet / 2, packet - 1, packet, packet + 1, packet + 9,
                            packet + 20, sealed.size() - 1};
  for (size_t at : offsets) {
    SCOPED_TRACE("byte " + std::to_string(at));
    Reset();
    std::string damaged = sealed;
    // Flips a single bit, a change that a CRC-64 is certain to detect.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    WriteCodedArchive(damaged);
    AddLink("a.txt", "A");
    std::set<std::string> before = Snapshot();

    RunResult run = Run();

    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.message, "the archive " + JoinPath(medium_, "demo.pkg") + " is damaged");
    EXPECT_EQ(run.reports, (Reports{100}));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(UninstallKeyPresent(kGroup));
  }
}

// The damage a sealed archive cannot see in itself, because it takes the
// checksum packet at the end with it, is seen by the medium's record of the
// archive: refused before the destination or the log exist.
TEST_F(InstallerTest, ArchiveNotMatchingItsRecordIsRefusedBeforeAnythingIsWritten) {
  const std::string sealed =
      Sealed(LiteralPackets(ArchiveLayout({{"a.txt", "alpha"}, {"sub\\b.txt", "beta"}})));
  struct Case {
    const char* damage;
    std::string bytes;
    std::string message;  // after "the archive <path> "
  };
  // The length stays the same, so the comparison of sizes passes and only the CRC-64 of the record
  // can tell the difference.
  const std::string zeroed = sealed.substr(0, sealed.size() - 8) + std::string(8, '\0');
  const Case cases[] = {
      {"cut short", sealed.substr(0, sealed.size() - 10),
       "is damaged: it has " + std::to_string(sealed.size() - 10) + " bytes, the medium records " +
           std::to_string(sealed.size())},
      {"last bytes zeroed", zeroed, "is damaged: its CRC-64 is "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Reset();
    WriteCodedArchive(sealed);
    // The record has to be taken while the intact archive is in place; the next line overwrites
    // that file with the damaged bytes.
    item_.Record = RecordArchive(JoinPath(medium_, "demo.pkg"));
    WriteCodedArchive(c.bytes);
    AddLink("a.txt", "A");
    std::set<std::string> before = Snapshot();

    RunResult run = Run();

    EXPECT_TRUE(run.failed);
    const std::string start = "the archive " + JoinPath(medium_, "demo.pkg") + " " + c.message;
    // Only the start is compared, because the CRC-64 values that follow in the second case are not
    // spelled out here.
    EXPECT_EQ(run.message.substr(0, start.size()), start) << run.message;
    EXPECT_EQ(run.reports, (Reports{100}));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(UninstallKeyPresent(kGroup));
  }
}

TEST_F(InstallerTest, ArchiveMatchingItsRecordOrWithoutOneInstalls) {
  WriteCodedArchive(Sealed(LiteralPackets(ArchiveLayout({{"a.txt", "alpha"}}))));
  for (bool recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "recorded" : "no record");
    // A default ArchiveRecord has no size and no CRC, which means nothing to compare, not a
    // mismatch. The second pass installs over the first.
    item_.Record = recorded ? RecordArchive(JoinPath(medium_, "demo.pkg")) : ArchiveRecord();
    RunResult run = Run();
    EXPECT_FALSE(run.failed) << run.message;
    EXPECT_EQ(FileBytes(JoinPath(dest_, "a.txt")), "alpha");
  }
}

TEST_F(InstallerTest, RecordThatIsNotUnderstoodIsRefused) {
  WriteArchive({{"a.txt", "alpha"}});
  // Each case spoils one field and leaves the other empty, so the message must quote exactly the
  // entry at fault.
  const std::pair<ArchiveRecord, std::string> cases[] = {
      {{"12x", ""}, "[data] arcsize=12x"},
      {{"", "not-hex"}, "[data] arccrc=not-hex"},
  };
  for (const auto& [record, shown] : cases) {
    item_.Record = record;
    RunResult run = Run();
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.message, "the archive " + JoinPath(medium_, "demo.pkg") +
                               " has a record that is not understood: " + shown);
    // The record is judged before the destination is created. There is no Reset between the cases,
    // so this also holds for the start of the second one.
    EXPECT_FALSE(Env::Default().DirectoryExists(dest_));
  }
}

// A Zstandard or LZMA archive with any byte changed or cut anywhere is
// refused before the destination or the log exist, or (a changed padding
// bit that no decoder reads) installs exactly the right files.
TEST_F(InstallerTest, DamagedOrCutZstdArchiveIsRefusedBeforeAnythingIsWritten) {
  const ArchiveFiles files = {{"a.txt", "alpha alpha alpha"}, {"sub\\b.txt", "beta"}};
  struct Coding {
    const char* name;
    std::string coded;
  };
  for (const Coding& coding : {Coding{"Zstandard", ZstdFrame(ArchiveLayout(files))},
                               Coding{"LZMA", LzmaStream(ArchiveLayout(files))}}) {
    SCOPED_TRACE(coding.name);
    const std::string& frame = coding.coded;
    std::vector<std::string> damaged;
    // Each position yields two variants, the changed byte first and then the cut, so an even k is
    // a change, an odd k a cut, and k / 2 the position. The cut at 0 is an empty archive.
    for (size_t at = 0; at < frame.size(); ++at) {
      damaged.push_back(frame);
      damaged.back()[at] = static_cast<char>(damaged.back()[at] ^ 0xFF);
      damaged.push_back(frame.substr(0, at));
    }
    int refused = 0;
    for (size_t k = 0; k < damaged.size(); ++k) {
      SCOPED_TRACE((k % 2 ? "cut at " : "changed byte ") + std::to_string(k / 2));
      // A variant that installs leaves its files and its entry behind, which the checks on the
      // next variant would trip over.
      Reset();
      WriteCodedArchive(damaged[k]);
      AddLink("a.txt", "A");
      std::set<std::string> before = Snapshot();

      RunResult run = Run();

      if (!run.failed) {
        // Only a changed byte may go unnoticed, and only if the files come out right; an archive
        // that was cut must be refused at every length.
        EXPECT_EQ(k % 2, 0u);
        EXPECT_EQ(FileBytes(JoinPath(dest_, "a.txt")), "alpha alpha alpha");
        EXPECT_EQ(FileBytes(JoinPath(dest_, "sub\\b.txt")), "beta");
        continue;
      }
      ++refused;
      EXPECT_EQ(run.reports, (Reports{100}));
      EXPECT_EQ(Snapshot(), before);
      EXPECT_FALSE(UninstallKeyPresent(kGroup));
    }
    // At most two of the variants of each coding may install. For a stream of 50 bytes that means
    // at least 98 of 100 refused.
    EXPECT_GE(refused, static_cast<int>(damaged.size()) - 2);
  }
}

TEST_F(InstallerTest, ZstdArchiveInstallsLikeTheRunLengthOne) {
  // Nothing but the bytes tells which coding this is: the archive is stored by the same call as
  // the run-length ones.
  WriteCodedArchive(ZstdFrame(ArchiveLayout({{"a.txt", "alpha"}, {"sub\\b.txt", ""}})));
  RunResult run = Run();
  EXPECT_FALSE(run.failed) << run.message;
  EXPECT_EQ(FileBytes(JoinPath(dest_, "a.txt")), "alpha");
  EXPECT_EQ(Tree(dest_), (std::set<std::string>{"a.txt", "sub/", "sub/b.txt", "install.log",
                                                "uninstall.exe"}));
}

TEST_F(InstallerTest, LzmaArchiveInstallsLikeTheRunLengthOne) {
  WriteCodedArchive(LzmaStream(ArchiveLayout({{"a.txt", "alpha"}, {"sub\\b.txt", ""}})));
  RunResult run = Run();
  EXPECT_FALSE(run.failed) << run.message;
  EXPECT_EQ(FileBytes(JoinPath(dest_, "a.txt")), "alpha");
  EXPECT_EQ(Tree(dest_), (std::set<std::string>{"a.txt", "sub/", "sub/b.txt", "install.log",
                                                "uninstall.exe"}));
}

TEST_F(InstallerTest, LzmaDictionaryAboveTheLimitIsRefusedBeforeAnythingIsWritten) {
  // The dictionary is 256 MiB, yet the message says 257: it states the memory the decoder needs in
  // all, which is more than the dictionary. The few bytes of content do not matter, as the stated
  // size alone decides.
  WriteCodedArchive(LzmaStreamWithDictionary(ArchiveLayout({{"a.txt", "alpha"}}), 256u << 20));
  std::set<std::string> before = Snapshot();
  RunResult run = Run();
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.message, "the archive " + JoinPath(medium_, "demo.pkg") +
                             ": the LZMA data needs 257 MiB of memory to decode; at most 65 MiB "
                             "are allowed");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(InstallerTest, ZstdWindowAboveTheLimitIsRefusedBeforeAnythingIsWritten) {
  // In a Zstandard header the exponent 18 stands for a window of 2^(10 + 18) bytes, 256 MiB; 17
  // would give the 128 MiB still allowed. The frame holds no content, so the refusal rests on its
  // header.
  WriteCodedArchive(EmptyFrameWithWindow(18));
  std::set<std::string> before = Snapshot();
  RunResult run = Run();
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.message, "the archive " + JoinPath(medium_, "demo.pkg") +
                             ": the Zstandard data needs a window of 256 MiB; at most 128 MiB "
                             "are allowed");
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
