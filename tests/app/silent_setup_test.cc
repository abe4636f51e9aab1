/*
 * Runs silent setups and removals from start to end and compares the exit status, the files, the
 * uninstall entries and the trace. The fixture builds a medium with two applications in a test
 * folder; a test may spoil or rewrite parts of it, calls Setup and then reads the results back.
 * Setup closes its trace before it returns, while the removal tests hold theirs open as they read
 * it, which is why reading goes through ReadBeside. The last tests cover RunTrace itself:
 * immediate writing, appending beside another writer, and failures.
 */
#include "app/silent_setup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/exit_status.h"
#include "install/bytes.h"
#include "file_access.h"
#include "install/install_log.h"
#include "install/install_places.h"
#include "install/installer_fixture.h"
#include "install/journal_file.h"
#include "install/installed_entry.h"
#include "install/uninstall_entry.h"
#include "platform/shell.h"
#include "test_util.h"

namespace {

constexpr const char* kFirstGroup = "Silent First";
constexpr const char* kSecondGroup = "Silent Second";

// Every byte of a file that others hold open for writing, read as a viewer
// reads it (under Wine the sharing is real).
std::string ReadBeside(const std::string& path) {
  // The writer still has the file open, so this open has to share it for writing; a plain read
  // that denies writers would be refused on Windows.
  std::unique_ptr<RawFile> file = Env::Default().OpenFile(path, FileMode::kOpenWriteShared);
  if (!file) return "<cannot open>";
  // One read of at most 4096 bytes: a longer trace would come back cut, so the expected traces
  // must stay below that.
  std::string bytes(4096, '\0');
  const int64_t got = file->Read(&bytes[0], static_cast<int64_t>(bytes.size()));
  // A failed read gives a negative count and is returned as an empty string; resizing to it
  // unchecked would ask for a huge size.
  bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return bytes;
}

// A medium with two applications: "first" (one file, its own destination)
// and "second app" (two files and a shortcut, publisher and version named).
class SilentSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    medium_ = InDir(dir_, "medium");
    programs_ = InDir(dir_, "programs");
    Env::Default().CreateDirectories(medium_);
    Env::Default().CreateDirectories(programs_);
    // Shortcuts now go below the test folder, where the tests look for them and Snapshot sees
    // them, instead of into the real programs folder.
    SetProgramsFolder(programs_);
    // An entry left by a run that was broken off would look like an earlier installation and could
    // change the outcome, so the keys go before the test as well as after it.
    for (const char* group : {kFirstGroup, kSecondGroup}) DeleteUninstallKeyOf(group);
    dir_.Write("medium/setup.ini", "[general]\napps=first, \"second app\"\n");
    dir_.Write("medium/first.ini", "[data]\narc=first.pkg\ndest=" + InDir(dir_, "first-default") +
                                       "\npgroup=" + kFirstGroup + "\n");
    dir_.Write("medium/second app.ini",
               "[data]\narc=second.pkg\ndest=" + InDir(dir_, "second-default") + "\npgroup=" +
                   kSecondGroup +
                   "\nversion=2.0\npublisher=Example Ltd\n[links]\ncount=1\ndata1=bin\\tool.txt\n"
                   "name1=Tool\n");
    dir_.Write("medium/first.pkg", LiteralPackets(ArchiveLayout({{"one.txt", "1"}})));
    dir_.Write("medium/second.pkg", LiteralPackets(ArchiveLayout(
                                        {{"bin\\tool.txt", "tool"}, {"readme.txt", "read"}})));
  }

  void TearDown() override {
    for (const char* group : {kFirstGroup, kSecondGroup}) DeleteUninstallKeyOf(group);
  }

  // An empty app stands for the first application of the medium, and an empty dest for the folder
  // its INI names.
  RunOptions Options(UiLevel ui, const std::string& app, const std::string& dest) const {
    RunOptions options;
    options.ui = ui;
    options.app = app;
    options.dest = dest;
    return options;
  }

  // The trace is started afresh, so after two calls Trace() tells about the second run alone. It
  // is closed on return, before the caller reads it.
  int Setup(const RunOptions& options) {
    RunTrace trace(TracePath());
    return RunSilentSetup(options, JoinPath(medium_, ""), trace);
  }

  std::string TracePath() const { return InDir(dir_, "trace.txt"); }
  std::string Trace() const { return ReadBeside(TracePath()); }
  std::set<std::string> Snapshot() const {
    std::set<std::string> tree = Tree(Base(dir_));
    // A refused run writes its reason to the trace too, so the file has to be left out before two
    // snapshots can be compared for "nothing changed".
    tree.erase("trace.txt");
    return tree;
  }

  TestDir dir_;
  std::string medium_, programs_;
};

TEST_F(SilentSetupTest, InstallsTheNamedApplicationIntoTheFolderGiven) {
  // Neither "chosen" nor "place" exists yet, so setup has to create both levels.
  const std::string target = InDir(dir_, "chosen\\place");
  // The name is matched without regard to case.
  ASSERT_EQ(Setup(Options(UiLevel::kQuiet, "SECOND APP", target)), kExitSuccess) << Trace();

  EXPECT_EQ(FileBytes(JoinPath(target, "bin\\tool.txt")), "tool");
  EXPECT_EQ(FileBytes(JoinPath(target, "readme.txt")), "read");
  EXPECT_TRUE(Env::Default().FileExists(JoinPath(target, "install.log")));
  EXPECT_TRUE(Env::Default().FileExists(JoinPath(target, "uninstall.exe")));
  EXPECT_TRUE(Env::Default().FileExists(JoinPath(JoinPath(programs_, kSecondGroup), "Tool.lnk")));
  // The folder given replaces the INI's dest altogether: that one must not even be created empty.
  EXPECT_FALSE(Env::Default().DirectoryExists(InDir(dir_, "second-default")));
  EXPECT_FALSE(UninstallKeyPresent(kFirstGroup));
  EXPECT_EQ(UninstallValue(kSecondGroup, "InstallLocation"), JoinPath(target, ""));
  EXPECT_EQ(UninstallValue(kSecondGroup, "Publisher"), "Example Ltd");
  EXPECT_EQ(UninstallValue(kSecondGroup, "DisplayVersion"), "2.0");
  // The trace names the application by its program group, not by the name it was chosen with, and
  // the whole text is compared so that an extra line fails too.
  EXPECT_EQ(Trace(), "Installing " + std::string(kSecondGroup) + " from second.pkg into " +
                         target + "\r\nInstalled.\r\n");
}

TEST_F(SilentSetupTest, WithoutSwitchesTheFirstApplicationGoesToItsOwnFolder) {
  ASSERT_EQ(Setup(Options(UiLevel::kPassive, "", "")), kExitSuccess) << Trace();
  EXPECT_EQ(FileBytes(InDir(dir_, "first-default\\one.txt")), "1");
  EXPECT_EQ(UninstallValue(kFirstGroup, "DisplayName"), kFirstGroup);
  // The first application's INI names no details: no such values.
  EXPECT_EQ(UninstallValue(kFirstGroup, "Publisher"), "<missing>");
  EXPECT_FALSE(UninstallKeyPresent(kSecondGroup));
}

// What the installer has to say about the earlier installation (what an
// upgrade removed, an earlier log left alone) goes to the trace before the
// outcome.
TEST_F(SilentSetupTest, TheTraceSaysWhatBecameOfTheEarlierInstallation) {
  const std::string target = InDir(dir_, "first-default");
  const std::string log = JoinPath(target, "install.log");
  struct Case {
    const char* what;
    std::function<void()> arrange;  // after the first installation
    std::string notice;
  };
  // The cases share one target folder and run in this order. In the first, the archive changes
  // from one.txt to two.txt, so exactly one recorded file is gone from the new version, hence
  // "removed 1".
  const std::vector<Case> cases = {
      {"an upgrade that drops a file",
       [&] { dir_.Write("medium/first.pkg", LiteralPackets(ArchiveLayout({{"two.txt", "2"}}))); },
       "Upgraded the earlier installation of " + std::string(kFirstGroup) +
           ": removed 1 of its files and shortcuts that this version no longer has."},
      {"a journal of a run that never ended",
       [&] {
         Env::Default().CreateDirectories(JoinPath(target, ".setup-backup"));
         // The writer is destroyed when arrange returns, so the journal is closed before the
         // second setup replays it. It claims that one.txt was created by an unfinished run; the
         // replay therefore removes the file, and the installation that follows writes it again.
         JournalFileWriter journal(JoinPath(target, ".setup-backup\\journal"));
         journal.Append({JournalChange::kCreated, JoinPath(target, "one.txt"), ""});
       },
       "Replay of " + JoinPath(target, ".setup-backup\\journal") + ": removed " +
           JoinPath(Env::Default().FullPath(target), "one.txt")},
      {"an earlier log cut short",
       [&] { dir_.Write("first-default/install.log", FileBytes(log).substr(0, 10)); },
       "The earlier installation's log " + log +
           " cannot be read (Stream read error); its files are left as they are and this "
           "installs as a fresh installation."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts one.txt back into the archive, since the upgrade case leaves the medium with two.txt.
    // This first run may have something to say about the case before it, so its trace is not
    // compared.
    dir_.Write("medium/first.pkg", LiteralPackets(ArchiveLayout({{"one.txt", "1"}})));
    ASSERT_EQ(Setup(Options(UiLevel::kQuiet, "", "")), kExitSuccess) << Trace();
    c.arrange();
    ASSERT_EQ(Setup(Options(UiLevel::kQuiet, "", "")), kExitSuccess) << Trace();
    EXPECT_EQ(Trace(), "Installing " + std::string(kFirstGroup) + " from first.pkg into " + target +
                           "\r\n" + c.notice + "\r\nInstalled.\r\n");
  }
}

// Over "second app" 2.0: an older medium ends with 1638 and nothing
// written unless /allowdowngrade is given; the same version, a newer one
// or a medium without a version install as before.
TEST_F(SilentSetupTest, AnOlderVersionNeedsAllowDowngrade) {
  const std::string target = InDir(dir_, "second-default");
  const std::string ini = "[data]\narc=second.pkg\ndest=" + target + "\npgroup=" + kSecondGroup;
  // Versions compare by number and not by text: "2" equals 2.0 and installs without the switch,
  // and the entry then shows "2" as the medium spells it. With no version on the medium there is
  // nothing to compare, and the old value disappears from the entry.
  const struct {
    const char* medium_version;  // "" for none
    bool allow;
    int status;
    const char* version_after;
  } cases[] = {
      {"1.9", false, kExitNewerInstalled, "2.0"},
      {"1.9", true, kExitSuccess, "1.9"},
      {"2", false, kExitSuccess, "2"},
      {"2.0.1", false, kExitSuccess, "2.0.1"},
      {"", false, kExitSuccess, "<missing>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.medium_version) + (c.allow ? " /allowdowngrade" : ""));
    // Each case starts from 2.0. Without this, the case after "2.0.1" would find that version
    // recorded, and installing 2.0 as the base would itself be refused as older.
    DeleteUninstallKeyOf(kSecondGroup);
    dir_.Write("medium/second app.ini",
               ini + "\nversion=2.0\n[links]\ncount=1\ndata1=bin\\tool.txt\nname1=Tool\n");
    ASSERT_EQ(Setup(Options(UiLevel::kQuiet, "second app", "")), kExitSuccess) << Trace();
    // This version of the INI has no [links]: had the refused run gone ahead, the shortcut would
    // be dropped, and the snapshot would show it.
    dir_.Write("medium/second app.ini", ini + "\nversion=" + c.medium_version + "\n");
    // Taken after the medium is rewritten, so that a difference can come from the second setup
    // alone.
    const std::set<std::string> before = Snapshot();
    RunOptions options = Options(UiLevel::kQuiet, "second app", "");
    options.allow_downgrade = c.allow;

    EXPECT_EQ(Setup(options), c.status) << Trace();

    EXPECT_EQ(UninstallValue(kSecondGroup, "DisplayVersion"), c.version_after);
    if (c.status == kExitNewerInstalled) {
      EXPECT_EQ(Snapshot(), before);
      EXPECT_EQ(Trace(), "Not installed: " + std::string(kSecondGroup) +
                             " 2.0 is installed; this medium holds the older 1.9; "
                             "/allowdowngrade installs it all the same.\r\n");
    }
  }
}

TEST_F(SilentSetupTest, FailuresLeaveNothingAndSayWhyInTheTrace) {
  struct Case {
    const char* name;
    std::function<void(TestDir&)> spoil;
    const char* app;
    int status;
    const char* trace_line;
    bool with_dir = true;  // /dir given: the INI's dest does not count
  };
  // The same bytes SetUp packs into second.pkg; the first case cuts the last three off.
  const std::string second_pkg =
      LiteralPackets(ArchiveLayout({{"bin\\tool.txt", "tool"}, {"readme.txt", "read"}}));
  // Spoiling first.ini makes the setup of "second app" fail: the INIs of the other applications
  // offered are read as well, before anything is written. The expected texts are parts of the
  // trace, as several messages go on with a path in the test folder.
  const std::vector<Case> cases = {
      {"archive cut short",
       [&](TestDir& d) { d.Write("medium/second.pkg", second_pkg.substr(0, second_pkg.size() - 3)); },
       "second app", kExitFailed, "Failed: Stream read error\r\n"},
      {"archive missing", [](TestDir& d) { Env::Default().RemoveFile(InDir(d, "medium\\second.pkg")); },
       "second app", kExitFailed, "Failed: Cannot open file "},
      {"count not a number",
       [](TestDir& d) { d.Write("medium/first.ini", "[links]\ncount=ten\n"); }, "second app",
       kExitFailed, "Failed: 'ten' is not a valid integer value\r\n"},
      {"application not offered", [](TestDir&) {}, "third", kExitBadUsage,
       "Bad usage: The medium offers no application \"third\"; it offers \"first\", "
       "\"second app\"\r\n"},
      {"no applications", [](TestDir& d) { d.Write("medium/setup.ini", "[general]\napps=\n"); },
       "", kExitBadUsage, "Bad usage: The medium offers no application ([general] apps is empty)"},
      // It would land below whatever folder setup was started in.
      {"a relative destination for the machine",
       [](TestDir& d) { d.Write("medium/first.ini", "[data]\narc=first.pkg\ndest=First\npgroup=F\n"); },
       "first", kExitFailed,
       "Failed: Unsuitable destination folder: the destination \"First\" is relative", false},
      {"a scope setup does not know",
       [](TestDir& d) { d.Write("medium/setup.ini", "[general]\napps=first\nscope=everyone\n"); },
       "first", kExitFailed,
       "Failed: setup.ini: [general] scope \"everyone\" is neither \"machine\" nor \"user\"\r\n"},
      {"a full destination for one user",
       [](TestDir& d) { d.Write("medium/setup.ini", "[general]\napps=first\nscope=user\n"); },
       "first", kExitFailed,
       "Failed: first.ini: [data] dest: the destination \"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called again on top of the fixture's own call, to rewrite the files the previous case
    // spoiled or removed.
    SetUp();
    c.spoil(dir_);
    // The snapshot comes after the spoiling, so the damaged medium counts as the starting state
    // and a leftover of the failed setup stands out.
    const std::set<std::string> before = Snapshot();

    // The cases about a bad dest pass no folder: a given one would take the INI's place and the
    // fault would not show.
    EXPECT_EQ(Setup(Options(UiLevel::kQuiet, c.app, c.with_dir ? InDir(dir_, "target") : "")),
              c.status);

    EXPECT_NE(Trace().find(c.trace_line), std::string::npos) << Trace();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(UninstallKeyPresent(kSecondGroup));
  }
}

// A per-user medium: the relative dest lands below the user's programs
// folder, the entry is the user's, and the quiet removal takes it away.
TEST_F(SilentSetupTest, APerUserMediumInstallsBelowTheUsersProgramsFolder) {
#ifndef _WIN32
  // Must come before UserProgramsFolder() is asked below: off Windows this variable places that
  // folder inside the test folder.
  setenv("SETUP_USER_PROGRAMS", InDir(dir_, "user programs").c_str(), 1);
#endif
  dir_.Write("medium/setup.ini", "[general]\napps=first\nscope=user\n");
  dir_.Write("medium/first.ini",
             "[data]\narc=first.pkg\ndest=Vendor\\First\npgroup=" + std::string(kFirstGroup) + "\n");
  const std::string target = JoinPath(UserProgramsFolder(), "Vendor\\First");
  ASSERT_EQ(Setup(Options(UiLevel::kQuiet, "", "")), kExitSuccess) << Trace();
  EXPECT_EQ(FileBytes(JoinPath(target, "one.txt")), "1");
  EXPECT_EQ(ScopeOfInstallation(kFirstGroup, target), InstallScope::kUser);
  // The key asked for here is the machine's; a per-user installation must leave it alone.
  EXPECT_FALSE(UninstallKeyPresent(kFirstGroup));

  RunOptions options;
  options.mode = RunMode::kUninstallBySwitch;
  options.ui = UiLevel::kQuiet;
  options.log_path = JoinPath(target, "install.log");
  // Starts as the opposite of what is expected, so kUser can come only from the callback.
  InstallScope told = InstallScope::kMachine;
  RunTrace trace(TracePath());
  EXPECT_EQ(RunSilentUninstall(options, trace, [&](InstallScope scope) { told = scope; }),
            kExitSuccess);
  EXPECT_EQ(told, InstallScope::kUser);
  EXPECT_FALSE(UninstallEntryExists(kFirstGroup, InstallScope::kUser));
  EXPECT_FALSE(Env::Default().DirectoryExists(target));
#ifndef _WIN32
  unsetenv("SETUP_USER_PROGRAMS");
#endif
}

TEST_F(SilentSetupTest, SilentRemovalAsksNothingAndRemovesEverything) {
  const std::string target = InDir(dir_, "target");
  ASSERT_EQ(Setup(Options(UiLevel::kQuiet, "second app", target)), kExitSuccess) << Trace();
  // The running program is not in the installation, so the removal deletes
  // its uninstall.exe as well, and the emptied folder goes.
  RunOptions options;
  options.mode = RunMode::kUninstallBySwitch;
  options.ui = UiLevel::kQuiet;
  options.log_path = JoinPath(target, "install.log");
  int after_removal = 0;
  RunTrace trace(TracePath());

  // The callback counts its calls: it has to run exactly once for a removal that succeeds.
  EXPECT_EQ(RunSilentUninstall(options, trace, [&](InstallScope) { ++after_removal; }),
            kExitSuccess);

  EXPECT_EQ(after_removal, 1);
  EXPECT_FALSE(Env::Default().DirectoryExists(target)) << ::testing::PrintToString(Tree(target));
  EXPECT_FALSE(Env::Default().DirectoryExists(JoinPath(programs_, kSecondGroup)));
  EXPECT_FALSE(UninstallKeyPresent(kSecondGroup));
  // Read while the trace is still open, so this also needs the lines to be written at once.
  EXPECT_EQ(Trace(), "Removing the installation recorded in " + options.log_path +
                         "\r\nApplication: " + kSecondGroup + "\r\nRemoved.\r\n");
}

// What the removal passed over because a link stands in its way goes to
// the trace.
TEST_F(SilentSetupTest, SilentRemovalTracesWhatALinkMadeItPassOver) {
  const std::string target = InDir(dir_, "target");
  const std::string victim = dir_.Write("elsewhere/victim.txt", "keep me");
  ASSERT_EQ(Setup(Options(UiLevel::kQuiet, "second app", target)), kExitSuccess) << Trace();
  // The link is made after the setup, inside the installed folder, and leads to a folder outside
  // it. Deleting through it would take away a file that was never installed.
  if (!MakeFolderLink(InDir(dir_, "elsewhere"), JoinPath(target, "ulink"))) {
    GTEST_SKIP() << "the system makes no links";
  }
  RunOptions options;
  options.mode = RunMode::kUninstallBySwitch;
  options.ui = UiLevel::kQuiet;
  options.log_path = JoinPath(target, "install.log");
  // These three calls take no handle and share one current log, so they must stay in this order,
  // and the log must be finished before the removal reads it.
  LogCreate(options.log_path, kSecondGroup);
  LogAdd(JoinPath(target, "ulink\\victim.txt"));
  LogFinish();
  RunTrace trace(TracePath());

  // No callback is given, which the removal has to accept. Passing a file over is reported but
  // does not count as a failure.
  EXPECT_EQ(RunSilentUninstall(options, trace, {}), kExitSuccess);

  EXPECT_EQ(FileBytes(victim), "keep me");
  EXPECT_EQ(Trace(), "Removing the installation recorded in " + options.log_path +
                         "\r\nApplication: " + kSecondGroup + "\r\n" +
                         PassedOverThroughLink(JoinPath(target, "ulink\\victim.txt"),
                                               JoinPath(Env::Default().FullPath(target), "ulink")) +
                         "\r\nRemoved.\r\n");
}

TEST_F(SilentSetupTest, SilentRemovalOfAMissingLogFailsBeforeAnythingElse) {
  RunOptions options;
  options.ui = UiLevel::kQuiet;
  options.log_path = InDir(dir_, "nowhere\\install.log");
  int after_removal = 0;
  RunTrace trace(TracePath());
  EXPECT_EQ(RunSilentUninstall(options, trace, [&](InstallScope) { ++after_removal; }),
            kExitFailed);
  // The callback belongs to a removal that took place; with no log to read, it must not run.
  EXPECT_EQ(after_removal, 0);
  EXPECT_NE(Trace().find("Failed: Cannot open file " + options.log_path + "\r\n"),
            std::string::npos)
      << Trace();
}

TEST(RunTrace, WritesLinesAtOnceAndRefusesAPlaceItCannotCreate) {
  TestDir dir;
  const std::string path = InDir(dir, "trace.txt");
  dir.Write("trace.txt", "old content");
  {
    RunTrace trace(path);
    trace.Line("one");
    // An empty line still writes its CRLF, which accounts for the second pair expected below.
    trace.Line("");
    EXPECT_EQ(ReadBeside(path), "one\r\n\r\n");  // not held back until the end
    EXPECT_EQ(trace.failure(), "");
  }
  // A trace without a path has no file: it is inactive and drops its lines, so callers can write
  // to it without asking first.
  RunTrace none;
  none.Line("dropped");
  EXPECT_FALSE(none.active());
  const std::string bad = InDir(dir, "no\\such\\folder\\trace.txt");
  EXPECT_EQ(ErrorOf([&] { RunTrace trace(bad); }), "Cannot create file " + bad);
  // Appending requires the file to exist, while the default start creates it or replaces its
  // content; hence "open" here and "create" above.
  EXPECT_EQ(ErrorOf([&] { RunTrace trace(InDir(dir, "absent.txt"), RunTrace::Start::kAppend); }),
            "Cannot open file " + InDir(dir, "absent.txt"));
}

// The single-file start holds the trace while the copy it runs appends to
// it: one file, the lines in the order they were written.
TEST(RunTrace, ACopyAppendsToTheTraceItsStarterHolds) {
  TestDir dir;
  const std::string path = InDir(dir, "trace.txt");
  RunTrace outer(path);
  outer.Line("Command line: outer");
  {
    RunTrace copy(path, RunTrace::Start::kAppend);
    copy.Line("Installed.");
  }
  // The outer trace has to write at the file's present end. Its own first line took 21 bytes, and
  // writing on from there would overwrite "Installed.".
  outer.Line("Exit status: 0");
  EXPECT_EQ(ReadBeside(path), "Command line: outer\r\nInstalled.\r\nExit status: 0\r\n");
}

#ifndef _WIN32
// A trace that cannot be written (a full disk) is kept as a failure; it
// raises nothing, so it cannot turn a finished installation into a failed one.
TEST_F(SilentSetupTest, ATraceThatCannotBeWrittenDoesNotChangeTheStatus) {
  const std::string target = InDir(dir_, "target");
  // On Linux this device can be opened but refuses each write as if the disk were full, so the
  // fault appears at the first line and not in the constructor.
  RunTrace trace("/dev/full", RunTrace::Start::kAppend);
  EXPECT_EQ(RunSilentSetup(Options(UiLevel::kQuiet, "first", target), JoinPath(medium_, ""), trace),
            kExitSuccess);
  EXPECT_EQ(FileBytes(JoinPath(target, "one.txt")), "1");
  EXPECT_EQ(trace.failure(), "Cannot write to the trace /dev/full");
}
#endif

}  // namespace
