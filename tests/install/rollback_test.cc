// A re-install that is stopped or fails must leave the earlier installation
// as it was: files, log, uninstall.exe, shortcuts and the uninstall entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/uninstaller.h"
#include "install/earlier_installation.h"
#include "install/install_log.h"
#include "install/install_places.h"
#include "install/journal_file.h"
#include "install/rollback_journal.h"
#include "install/uninstall_entry.h"
#include "install/uninstall_entry_backup.h"
#include "file_access.h"
#include "installer_fixture.h"
#include "sys/path_safety.h"
#include "test_util.h"

namespace {

using Reports = std::vector<int32_t>;
using State = std::map<std::string, std::string>;

// Every value of the group's uninstall entry with its type and data (below
// root: the machine's unless said).
State EntryState(const std::string& group, RegistryRoot root = RegistryRoot::kLocalMachine) {
  State state;
  Registry registry(root, RegistryAccess::kRead);
  const std::string prefix =
      root == RegistryRoot::kLocalMachine ? "registry:" : "user registry:";
  if (OpenUninstallKey(registry, false) && registry.OpenKey(group, false)) {
    std::vector<std::string> names;
    registry.ListValues(&names);
    for (const std::string& name : names) {
      RegistryValue value;
      registry.ReadValue(name, &value);
      state[prefix + name] = std::to_string(value.type) + ":" + value.data;
    }
  }
  return state;
}

// Every file with its bytes and every folder below root, and the entry;
// the medium, whose archive the tests change, aside.
State FullState(const std::string& root, const std::string& group) {
  State state = EntryState(group);
  for (const std::string& entry : Tree(root)) {
    if (entry.rfind("medium/", 0) == 0) continue;
    state[entry] = entry.back() == '/' ? "<folder>" : FileBytes(JoinPath(root, entry));
  }
  return state;
}

void AddEntryValue(const std::string& group, const std::string& name, uint32_t type,
                   const std::string& data) {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
  ASSERT_TRUE(OpenUninstallKey(registry, false));
  ASSERT_TRUE(registry.OpenKey(group, false));
  RegistryValue value;
  value.type = type;
  value.data = data;
  registry.WriteValue(name, value);
}

// The state with its folders left out: folders that a killed run made stay
// behind, empty, after the run is undone.
State FilesOf(const State& state) {
  State files;
  for (const auto& [name, value] : state) {
    if (value != "<folder>") files[name] = value;
  }
  return files;
}

class RollbackTest : public InstallerTest {
 public:
  // The first installation: ten files over three folders, one shortcut, an
  // entry that other code has given more values; beside it a user's file
  // that the second version's archive also names.
  void InstallFirstVersion() {
    ArchiveFiles files;
    for (int i = 0; i < 10; ++i) {
      std::string folder = i % 3 == 0 ? "" : i % 3 == 1 ? "sub\\" : "sub\\deeper\\";
      files.push_back({folder + "f" + std::to_string(i) + ".txt", "first " + std::to_string(i)});
    }
    WriteArchive(files);
    AddLink("f0.txt", "Tool");
    AddLink("f3.txt", "Old\\Only");  // the second version has no such shortcut
    if (desktop_links_) {
      // Both on the desktop too; beside them the user's own shortcuts, one
      // where the second version puts a desktop shortcut of its own.
      item_.LinkDesktop = {true, true};
      root_->Write("desktop/Mine.lnk", "the user's shortcut");
    }
    RunResult first = Run();
    ASSERT_FALSE(first.failed) << first.message;
    if (desktop_links_) root_->Write("desktop/New.lnk", "the user's New.lnk");
    AddEntryValue(kGroup, "DisplayVersion", kRegSz, std::string("1.0\0", 4));
    AddEntryValue(kGroup, "EstimatedSize", 4, std::string("\x10\x27\0\0", 4));
    root_->Write("dest/app/notes.txt", "the user's own notes");
    // The uninstall.exe of the first run must not look like this run's.
    root_->Write("dest/app/uninstall.exe", "earlier uninstaller");
  }

  // The second version: half the names overwrite, half are new (some in
  // new folders), one is the user's file; a shortcut replaced, one new. It
  // lacks f1, f3, f5, f7 and the shortcut Old\Only of the first, which an
  // upgrade moves aside before the first file, so every stop and failure
  // below has to bring them back.
  ArchiveFiles SecondVersion() {
    const char* const names[] = {"f0.txt",     "fresh\\n1.txt",     "sub\\deeper\\f2.txt",
                                 "notes.txt",  "sub\\f4.txt",       "fresh\\deep\\n5.txt",
                                 "f6.txt",     "new7.txt",          "sub\\deeper\\f8.txt",
                                 "f9.txt"};
    ArchiveFiles files;
    for (const char* name : names) files.push_back({name, std::string("second ") + name});
    item_.LinkTargets.clear();
    item_.LinkNames.clear();
    AddLink("f6.txt", "Tool");
    AddLink("new7.txt", "Extra\\New");
    if (desktop_links_) item_.LinkDesktop = {true, true};
    return files;
  }

  State Now() { return FullState(Base(*root_), kGroup); }

  bool desktop_links_ = false;  // the versions' shortcuts go on the desktop too
};

TEST_F(RollbackTest, StopAtAnyFileOfAReinstallLeavesTheEarlierInstallation) {
  InstallFirstVersion();
  WriteArchive(SecondVersion());
  const State before = Now();
  for (int stop_at = 0; stop_at < 10; ++stop_at) {
    SCOPED_TRACE(stop_at);
    int seen = 0;
    RunResult run = Run([&](Installer& installer, int32_t) {
      if (seen++ == stop_at) installer.Terminate();
    });
    EXPECT_FALSE(run.failed) << run.message;
    EXPECT_EQ(run.reports.back(), 100);
    EXPECT_EQ(run.reports.size(), static_cast<size_t>(stop_at + 2));
    EXPECT_EQ(Now(), before);
  }
}

TEST_F(RollbackTest, FailureAtAnyFileOfAReinstallLeavesTheEarlierInstallation) {
  InstallFirstVersion();
  const ArchiveFiles files = SecondVersion();
  const std::string layout = ArchiveLayout(files);
  const State before = Now();
  for (int broken = 0; broken < 10; ++broken) {
    SCOPED_TRACE(broken);
    // The archive ends two bytes into body number `broken`.
    size_t body = layout.size();
    for (int i = static_cast<int>(files.size()) - 1; i >= broken; --i) {
      body -= files[i].second.size() + 4;
    }
    WriteCodedArchive(LiteralPackets(layout.substr(0, body + 4 + 2)));

    RunResult run = Run();

    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.message, "Stream read error");
    EXPECT_EQ(run.reports.back(), 100);
    EXPECT_EQ(run.reports.size(), static_cast<size_t>(broken + 1));
    EXPECT_EQ(Now(), before);
  }
}

// Failures after all files were written: the shortcuts, the uninstaller.
TEST_F(RollbackTest, LateFailuresOfAReinstallLeaveTheEarlierInstallation) {
  struct Case {
    const char* what;
    std::function<void(RollbackTest&)> arrange;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"the second shortcut cannot be saved",
       [](RollbackTest& t) {
         Env::Default().CreateDirectories(
             JoinPath(JoinPath(t.programs_, kGroup), "Extra\\New.lnk"));
       },
       "failed to create shortcut (Save)"},
      {"uninstall.exe cannot be put in place",
       [](RollbackTest& t) {
         Env::Default().RemoveFile(JoinPath(t.dest_, "uninstall.exe"));
         Env::Default().CreateDirectories(JoinPath(t.dest_, "uninstall.exe"));
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    InstallFirstVersion();
    WriteArchive(SecondVersion());
    c.arrange(*this);
    const State before = Now();

    RunResult run = Run();

    EXPECT_TRUE(run.failed);
    std::string message = c.message.empty()
                              ? "Cannot copy the uninstaller to " + JoinPath(dest_, "uninstall.exe")
                              : c.message;
    EXPECT_EQ(run.message, message);
    EXPECT_EQ(Now(), before);
  }
}

TEST_F(RollbackTest, SuccessfulReinstallKeepsNoBackups) {
  InstallFirstVersion();
  const ArchiveFiles files = SecondVersion();
  WriteArchive(files);
  RunResult run = Run();
  ASSERT_FALSE(run.failed) << run.message;
  for (const auto& [name, body] : files) EXPECT_EQ(FileBytes(JoinPath(dest_, name)), body);
  EXPECT_EQ(FileBytes(JoinPath(dest_, "uninstall.exe")), FileBytes(Env::Default().ExePath()));
  for (const std::string& entry : Tree(dest_)) {
    EXPECT_EQ(entry.find(".setup-backup"), std::string::npos) << entry;
  }
  // Neither the backups nor the scratch copy of uninstall.exe are logged.
  EXPECT_EQ(FileBytes(JoinPath(dest_, "install.log")).find(".setup-backup"), std::string::npos);
  // The entry shows this run's values only: the version the first one
  // had is gone with it.
  EXPECT_EQ(UninstallValue(kGroup, "UninstallString"),
            "\"" + JoinPath(dest_, "uninstall.exe") + "\"");
  EXPECT_EQ(UninstallValue(kGroup, "DisplayVersion"), "<missing>");
  // What the first version had and this one lacks is gone, folders too.
  for (const char* gone : {"sub\\f1.txt", "f3.txt", "sub\\deeper\\f5.txt", "sub\\f7.txt"}) {
    EXPECT_FALSE(Env::Default().FileExists(JoinPath(dest_, gone))) << gone;
  }
  EXPECT_FALSE(Env::Default().DirectoryExists(JoinPath(JoinPath(programs_, kGroup), "Old")));
}

// Desktop shortcuts are logged and undone like the group's: whichever way
// a re-install ends early, the earlier version's desktop shortcuts, the
// user's file that a new one replaced and the user's other shortcuts are
// as they were.
TEST_F(RollbackTest, DesktopShortcutsOfAReinstallGoBackWhenItEndsEarly) {
  struct Case {
    const char* what;
    std::function<void(RollbackTest&)> arrange;
    std::function<void(Installer&, int32_t)> on_report;
    std::function<void(Installer&, InstallStep)> on_step;
    std::string failure;  // "" for a stop
    // A stop keeps the folders it made in the program group.
    bool folders_made = false;
  };
  const std::vector<Case> cases = {
      {"stopped at the third file",
       {},
       [seen = 0](Installer& installer, int32_t) mutable {
         if (seen++ == 2) installer.Terminate();
       },
       {},
       ""},
      {"stopped once the shortcuts are made",
       {},
       {},
       [](Installer& installer, InstallStep step) {
         if (step == InstallStep::kShortcutsCreated) installer.Terminate();
       },
       "",
       true},
      {"the second desktop shortcut cannot be saved",
       [](RollbackTest& t) {
         Env::Default().RemoveFile(JoinPath(t.desktop_, "New.lnk"));
         Env::Default().CreateDirectories(JoinPath(t.desktop_, "New.lnk"));
       },
       {},
       {},
       "failed to create shortcut (Save)"},
      {"uninstall.exe cannot be put in place",
       [](RollbackTest& t) {
         Env::Default().RemoveFile(JoinPath(t.dest_, "uninstall.exe"));
         Env::Default().CreateDirectories(JoinPath(t.dest_, "uninstall.exe"));
       },
       {},
       {},
       "Cannot copy the uninstaller to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    desktop_links_ = true;
    InstallFirstVersion();
    WriteArchive(SecondVersion());
    if (c.arrange) c.arrange(*this);
    const State before = Now();
    ASSERT_EQ(before.count("desktop/Tool.lnk"), 1u);
    ASSERT_EQ(before.count("desktop/Only.lnk"), 1u);

    RunResult run = Run(c.on_report, c.on_step);

    EXPECT_EQ(run.failed, !c.failure.empty());
    EXPECT_EQ(run.message.substr(0, c.failure.size()), c.failure);
    EXPECT_EQ(run.stopped, c.failure.empty());
    EXPECT_EQ(c.folders_made ? FilesOf(Now()) : Now(), c.folders_made ? FilesOf(before) : before);
  }
}

// A successful upgrade with desktop shortcuts: the log lists them after the
// group's, the earlier version's desktop shortcut that this one lacks is
// gone, and the removal takes this version's and leaves the user's.
TEST_F(RollbackTest, DesktopShortcutsAreLoggedUpgradedAndRemoved) {
  desktop_links_ = true;
  InstallFirstVersion();
  WriteArchive(SecondVersion());
  RunResult run = Run();
  ASSERT_FALSE(run.failed) << run.message;

  LogOpen(JoinPath(dest_, "install.log"));
  const StringList logged = LogReadEntries();
  const std::string group = JoinPath(programs_, kGroup);
  const StringList shortcuts(logged.end() - 4, logged.end());
  EXPECT_EQ(shortcuts,
            (StringList{JoinPath(group, "Tool") + ".lnk", JoinPath(group, "Extra\\New") + ".lnk",
                        JoinPath(desktop_, "Tool.lnk"), JoinPath(desktop_, "New.lnk")}));
  // A real link also holds the times its target's folders had when it was
  // made, which may differ between the two links: only the target compares.
  const std::string desktop_tool = root_->Read("desktop/Tool.lnk");
  EXPECT_NE(desktop_tool.find(JoinPath(dest_, "f6.txt")), std::string::npos);
  EXPECT_EQ(desktop_tool.find(JoinPath(dest_, "f0.txt")), std::string::npos);
  EXPECT_FALSE(root_->Exists("desktop/Only.lnk"));
  EXPECT_EQ(root_->Read("desktop/Mine.lnk"), "the user's shortcut");

  ASSERT_TRUE(
      UninstallFromLog(JoinPath(dest_, "install.log"), [](const std::string&) { return true; }));
  EXPECT_EQ(Tree(desktop_), (std::set<std::string>{"Mine.lnk"}));
}

// Unchecked, the desktop box makes no desktop shortcut; the run logs and
// writes what a medium without desktop shortcuts does.
TEST_F(RollbackTest, DeclinedDesktopShortcutsAreNotMade) {
  const auto install = [this](bool marked, bool chosen) {
    Reset();
    Env::Default().CreateDirectories(desktop_);
    WriteArchive({{"a.txt", "a"}, {"bin\\b.exe", "b"}});
    AddLink("bin\\b.exe", "Tools\\Bee");
    if (marked) item_.LinkDesktop = {true};
    item_.DesktopLinks = chosen;
    RunResult run = Run();
    EXPECT_FALSE(run.failed) << run.message;
    // Each run has its own test folder: the entries are compared below it.
    LogOpen(JoinPath(dest_, "install.log"));
    StringList entries;
    for (const std::string& entry : LogReadEntries()) {
      entries.push_back(entry.substr(Base(*root_).size()));
    }
    return std::make_pair(entries, Tree(Base(*root_)));
  };
  const auto plain = install(false, true);
  EXPECT_EQ(install(true, false), plain);
  const auto made = install(true, true);
  EXPECT_NE(made.first, plain.first);
  EXPECT_EQ(made.second.count("desktop/Bee.lnk"), 1u);
}

// A run killed after it made the desktop shortcuts over the user's file is
// undone by the next run: the replay may act on this application's desktop
// shortcuts, and on nothing else on the desktop that its journal names.
TEST_F(RollbackTest, AKilledRunsDesktopShortcutsAreUndoneByTheNextRun) {
  desktop_links_ = true;
  InstallFirstVersion();
  const ArchiveFiles second = SecondVersion();
  WriteArchive(second);
  root_->Write("desktop/Other.lnk", "another application's");
  const State before = Now();
  {
    StringList names;
    for (const auto& [name, body] : second) names.push_back(name);
    RollbackJournal journal(dest_, names);
    for (const char* link : {"Tool.lnk", "New.lnk", "Mine.lnk", "Other.lnk"}) {
      const std::string path = JoinPath(desktop_, link);
      journal.KeepBeforeWrite(path);
      root_->Write(std::string("desktop/") + link, "the killed run's");
    }
  }
  ASSERT_NE(FilesOf(Now()), FilesOf(before));

  RunResult next = Run([](Installer& installer, int32_t) { installer.Terminate(); });
  EXPECT_FALSE(next.failed) << next.message;

  // This application's are put back; the others stay as the killed run
  // left them, their backups kept.
  State expected = FilesOf(before);
  expected["desktop/Mine.lnk"] = "the killed run's";
  expected["desktop/Other.lnk"] = "the killed run's";
  State now = FilesOf(Now());
  for (auto it = now.begin(); it != now.end();) {
    it = it->first.find(".setup-backup") != std::string::npos ? now.erase(it) : std::next(it);
  }
  EXPECT_EQ(now, expected);
}

// One version of the application as a test installs it.
struct Version {
  ArchiveFiles files;
  std::vector<std::pair<std::string, std::string>> links;  // target, name
  std::string version;  // DisplayVersion and Publisher, "" for none
};

class UpgradeTest : public RollbackTest {
 public:
  void Install(const Version& version) {
    WriteArchive(version.files);
    item_.LinkTargets.clear();
    item_.LinkNames.clear();
    item_.LinkCount = 0;
    for (const auto& [target, name] : version.links) AddLink(target, name);
    item_.Details.Version = version.version;
    item_.Details.Publisher = version.version.empty() ? "" : "Publisher " + version.version;
    last_ = Run();
    ASSERT_FALSE(last_.failed) << last_.message;
  }

  // The destination and the group folder, relative, with the bytes of each
  // file (install.log, which holds absolute paths, as one line per entry
  // relative to the test folder; shortcuts only as present); then the
  // names of the entry's values.
  State Places() {
    State state;
    const std::string base = Base(*root_);
    for (const std::string& top : {std::string("dest/"), std::string("programs/")}) {
      for (const std::string& entry : Tree(JoinPath(base, top))) {
        const std::string path = JoinPath(JoinPath(base, top), entry);
        state[top + entry] = entry.back() == '/' ? "<folder>" : WithoutBase(FileBytes(path));
      }
    }
    if (state.count("dest/app/install.log")) state["dest/app/install.log"] = LoggedEntries();
    // A real shortcut holds the times of its target, so two runs never
    // write the same bytes; where it points is in the log.
    for (auto& [name, value] : state) {
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lnk") == 0) value = "<shortcut>";
    }
    // The copy of this test program: a failure should not print it.
    if (state.count("dest/app/uninstall.exe")) {
      std::string& copy = state["dest/app/uninstall.exe"];
      copy = std::to_string(copy.size()) + " bytes";
    }
    for (const auto& [name, value] : EntryState(kGroup)) state[name] = "<value>";
    return state;
  }

  // The bytes with the test folder's path (which a shortcut holds) cut out.
  std::string WithoutBase(std::string bytes) {
    const std::string base = Base(*root_);
    for (size_t at; (at = bytes.find(base)) != std::string::npos;) {
      bytes.replace(at, base.size(), "<base>");
    }
    return bytes;
  }

  std::string LoggedEntries() {
    std::string lines = LogOpen(JoinPath(dest_, "install.log")) + "\n";
    for (const std::string& entry : LogReadEntries()) lines += WithoutBase(entry) + "\n";
    return lines;
  }

  // Removal by the log, then what the next start of Windows does for the
  // running uninstall.exe (ScheduleSelfDelete): the file goes, and its
  // folder if that leaves it empty.
  void RemoveAndRestart() {
    ASSERT_TRUE(UninstallFromLog(JoinPath(dest_, "install.log"),
                                 [](const std::string&) { return true; }));
    Env::Default().RemoveFile(JoinPath(dest_, "uninstall.exe"));
    Env::Default().RemoveFolder(dest_);
  }

  RunResult last_;
};

// An upgrade leaves the destination and the group folder exactly as a
// fresh installation of the new version would: what the earlier version
// had and the new one lacks is gone (files, shortcuts, the folders they
// leave empty), what both have is the new one's, a user's files stay, the
// entry holds the new version's values only. Removing it afterwards leaves
// both places as they were before the first installation.
TEST_F(UpgradeTest, AnUpgradeLeavesWhatAFreshInstallationWouldAndRemovalLeavesNothing) {
  struct Case {
    const char* what;
    Version first, second;
    std::vector<std::pair<std::string, std::string>> users;  // name below dest, body
    size_t removed;                                          // files and shortcuts
  };
  const std::vector<Case> cases = {
      {"files and shortcuts added, dropped and kept",
       {{{"a.txt", "a 1"},
         {"old\\only.txt", "o"},
         {"keep\\k.txt", "k 1"},
         {"keep\\deep\\d.txt", "d"}},
        {{"a.txt", "Tool"}, {"old\\only.txt", "Old\\Gone"}, {"keep\\k.txt", "Keep"}},
        "1.0"},
       {{{"a.txt", "a 2"}, {"keep\\k.txt", "k 2"}, {"new\\n.txt", "n"}},
        {{"a.txt", "Tool"}, {"keep\\k.txt", "Keep"}, {"new\\n.txt", "New\\Fresh"}},
        ""},
       {},
       3},
      {"every shortcut dropped: the group folder goes",
       {{{"a.txt", "a 1"}}, {{"a.txt", "Tool"}, {"a.txt", "Sub\\Tool"}}, "1.0"},
       {{{"a.txt", "a 2"}}, {}, "2.0"},
       {},
       2},
      {"a folder that also holds a user's file stays",
       {{{"a.txt", "a"}, {"old\\only.txt", "o"}}, {}, ""},
       {{{"a.txt", "a"}}, {}, ""},
       {{"old\\mine.txt", "the user's"}, {"notes.txt", "notes"}},
       1},
      {"nothing dropped",
       {{{"a.txt", "a 1"}}, {{"a.txt", "Tool"}}, "1.0"},
       {{{"a.txt", "a 2"}, {"b.txt", "b"}}, {{"a.txt", "Tool"}, {"b.txt", "B"}}, "1.0"},
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    for (const auto& [name, body] : c.users) root_->Write("dest/app/" + name, body);
    Install(c.second);
    const State fresh = Places();

    Reset();
    for (const auto& [name, body] : c.users) root_->Write("dest/app/" + name, body);
    const State before = Places();
    Install(c.first);
    Install(c.second);
    EXPECT_EQ(Places(), fresh);
    if (c.removed > 0) {
      EXPECT_EQ(last_.notices,
                StringList{"Upgraded the earlier installation of " + std::string(kGroup) +
                           ": removed " + std::to_string(c.removed) +
                           " of its files and shortcuts that this version no longer has."});
    } else {
      EXPECT_TRUE(last_.notices.empty());
    }

    RemoveAndRestart();
    EXPECT_EQ(Places(), before);
  }
}

// An earlier log that cannot be trusted is left alone: the new version goes
// in as a plain installation, the earlier files stay, the notice says why.
TEST_F(UpgradeTest, AnEarlierLogThatCannotBeUsedIsLeftAlone) {
  const Version first{{{"a.txt", "a 1"}, {"old.txt", "old"}}, {{"old.txt", "Old"}}, ""};
  const Version second{{{"a.txt", "a 2"}}, {}, ""};
  const std::string log_name = "install.log";
  struct Case {
    const char* what;
    std::function<void(UpgradeTest&)> arrange;  // after the first version
    std::string why;                            // in the notice
  };
  const std::vector<Case> cases = {
      {"cut short",
       [](UpgradeTest& t) {
         const std::string log = JoinPath(t.dest_, "install.log");
         const std::string bytes = FileBytes(log);
         t.root_->Write("dest/app/install.log", bytes.substr(0, bytes.size() - 3));
       },
       "cannot be read (Stream read error)"},
      {"shorter than its header",
       [](UpgradeTest& t) { t.root_->Write("dest/app/install.log", std::string("\1\0\0", 3)); },
       "cannot be read (Stream read error)"},
      {"another application's group",
       [](UpgradeTest& t) {
         LogCreate(JoinPath(t.dest_, "install.log"), "Other App");
         LogAdd(JoinPath(t.dest_, "old.txt"));
         LogFinish();
       },
       "belongs to the program group \"Other App\", not \"" + std::string(kGroup) + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Install(first);
    c.arrange(*this);
    Install(second);
    EXPECT_EQ(FileBytes(JoinPath(dest_, "old.txt")), "old");
    EXPECT_TRUE(Env::Default().FileExists(JoinPath(JoinPath(programs_, kGroup), "Old.lnk")));
    EXPECT_EQ(FileBytes(JoinPath(dest_, "a.txt")), "a 2");
    EXPECT_EQ(last_.notices,
              StringList{"The earlier installation's log " + JoinPath(dest_, log_name) + " " +
                         c.why +
                         "; its files are left as they are and this installs as a fresh "
                         "installation."});
  }
}

// Only what the earlier log lists inside the destination and the group's
// folder is touched: a log naming files elsewhere, or climbing out of the
// destination, or the backups of the run itself, moves none of them.
TEST_F(UpgradeTest, AnUpgradeTouchesNothingOutsideTheApplicationsPlaces) {
  const std::string victim = root_->Write("elsewhere/victim.txt", "keep me");
  const std::string other_group = root_->Write("programs/Other App/Tool.lnk", "another link");
  Install({{{"a.txt", "a 1"}}, {}, ""});
  LogCreate(JoinPath(dest_, "install.log"), kGroup);
  for (const std::string& entry :
       {victim, JoinPath(dest_, "..\\..\\elsewhere\\victim.txt"), other_group,
        JoinPath(dest_, ".setup-backup\\journal"), JoinPath(dest_, ".setup-backup\\1.bak")}) {
    LogAdd(entry);
  }
  LogFinish();

  Install({{{"b.txt", "b"}}, {}, ""});

  EXPECT_EQ(FileBytes(victim), "keep me");
  EXPECT_EQ(FileBytes(other_group), "another link");
  // a.txt is no longer listed, so it is the user's now.
  EXPECT_EQ(FileBytes(JoinPath(dest_, "a.txt")), "a 1");
  EXPECT_FALSE(Env::Default().DirectoryExists(JoinPath(dest_, ".setup-backup")));
}

// A link in the destination, and one in the group's folder to another
// group's folder, make entries of the earlier log that read as inside lead
// elsewhere: the upgrade moves nothing through them, removes no emptied
// folder through them, and the notices name each entry passed over.
TEST_F(UpgradeTest, AnUpgradeActsThroughNoLink) {
  const std::string victim = root_->Write("elsewhere/victim.txt", "keep me");
  const std::string deep_victim = root_->Write("elsewhere/sub/victim.txt", "keep me too");
  const std::string other = root_->Write("programs/Other App/other.lnk", "another group's link");
  Install({{{"a.txt", "a 1"}}, {{"a.txt", "Tool"}}, ""});
  const std::string group_dir = JoinPath(programs_, kGroup);
  if (!MakeFolderLink(InDir(*root_, "elsewhere"), JoinPath(dest_, "ulink")) ||
      !MakeFolderLink(InDir(*root_, "programs\\Other App"), JoinPath(group_dir, "glink"))) {
    GTEST_SKIP() << "the system makes no links";
  }
  const std::string dest_link = JoinPath(Env::Default().FullPath(dest_), "ulink");
  // The way to the group's folder begins at the Programs folder.
  const std::string group_link =
      JoinPath(JoinPath(Env::Default().FullPath(programs_), kGroup), "glink");
  const std::vector<std::pair<std::string, std::string>> through = {
      {JoinPath(dest_, "ulink\\victim.txt"), dest_link},
      {JoinPath(dest_, "ulink\\sub\\victim.txt"), dest_link},
      {JoinPath(group_dir, "glink\\other.lnk"), group_link},
  };
  LogCreate(JoinPath(dest_, "install.log"), kGroup);
  LogAdd(JoinPath(dest_, "a.txt"));
  LogAdd(JoinPath(group_dir, "Tool.lnk"));
  for (const auto& [entry, link] : through) LogAdd(entry);
  LogFinish();

  Install({{{"b.txt", "b"}}, {}, ""});

  EXPECT_EQ(FileBytes(victim), "keep me");
  EXPECT_EQ(FileBytes(deep_victim), "keep me too");
  EXPECT_EQ(FileBytes(other), "another group's link");
  StringList expected;
  for (const auto& [entry, link] : through) expected.push_back(PassedOverThroughLink(entry, link));
  expected.push_back("Upgraded the earlier installation of " + std::string(kGroup) +
                     ": removed 2 of its files and shortcuts that this version no longer has.");
  EXPECT_EQ(last_.notices, expected);
  EXPECT_FALSE(root_->Exists("dest/app/a.txt"));
}

// The clean-up after an upgrade climbs from each removed file's folder
// while it is empty; a link on that way would lead it to remove another
// place's empty folders, so it stops there.
TEST_F(UpgradeTest, FoldersLeftEmptyAreNotRemovedThroughALink) {
  Env& env = Env::Default();
  const std::string group_dir = JoinPath(programs_, kGroup);
  for (const std::string& folder : {InDir(*root_, "elsewhere\\empty\\deeper"), dest_, group_dir,
                                    JoinPath(programs_, "Other App\\empty")}) {
    ASSERT_TRUE(env.CreateDirectories(folder));
  }
  if (!MakeFolderLink(InDir(*root_, "elsewhere"), JoinPath(dest_, "ulink")) ||
      !MakeFolderLink(JoinPath(programs_, "Other App"), JoinPath(group_dir, "glink"))) {
    GTEST_SKIP() << "the system makes no links";
  }

  RemoveFoldersLeftEmpty({JoinPath(dest_, "ulink\\empty\\deeper\\gone.txt"),
                          JoinPath(group_dir, "glink\\empty\\gone.lnk")},
                         dest_, kGroup);

  EXPECT_TRUE(env.DirectoryExists(InDir(*root_, "elsewhere\\empty\\deeper")));
  EXPECT_TRUE(env.DirectoryExists(JoinPath(programs_, "Other App\\empty")));
}

// A re-install whose process is killed after any file has undone nothing;
// the next installation into the folder begins by undoing it: the files it
// replaced are back, the ones it created are gone.
TEST_F(RollbackTest, ReinstallKilledAfterAnyFileIsUndoneByTheNextRun) {
  const size_t file_count = SecondVersion().size();
  for (size_t kill_at = 0; kill_at <= file_count + 1; ++kill_at) {
    SCOPED_TRACE(kill_at);
    Reset();
    InstallFirstVersion();
    const ArchiveFiles second = SecondVersion();
    WriteArchive(second);
    const State before = Now();
    {
      // The killed run, step by step as the installer takes them: the log,
      // the files, the shortcuts. A journal dropped without Restore or
      // Discard leaves the disk as a kill does.
      StringList names;
      for (const auto& [name, body] : second) names.push_back(name);
      RollbackJournal journal(dest_, names);
      auto write = [&](const std::string& path, const std::string& bytes) {
        Env::Default().CreateDirectories(ExtractFilePath(path));
        journal.KeepBeforeWrite(path);
        FileStream out(path, FileMode::kCreate);
        out.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
        out.Close();
      };
      write(JoinPath(dest_, "install.log"), "the killed run's log");
      // The upgrade's first step: what the first version had and the
      // second lacks goes aside.
      for (const char* dropped : {"sub\\f1.txt", "f3.txt", "sub\\deeper\\f5.txt", "sub\\f7.txt"}) {
        journal.KeepBeforeWrite(JoinPath(dest_, dropped));
      }
      journal.KeepBeforeWrite(JoinPath(JoinPath(programs_, kGroup), "Old\\Only.lnk"));
      for (size_t i = 0; i < kill_at && i < file_count; ++i) {
        write(JoinPath(dest_, second[i].first), second[i].second);
      }
      if (kill_at > file_count) {
        for (const std::string& link : item_.LinkNames) {
          write(JoinPath(JoinPath(programs_, kGroup), link + ".lnk"), "the killed run's link");
        }
      }
    }
    ASSERT_NE(FilesOf(Now()), FilesOf(before));

    // Stopped at its first file, the next run leaves just what it found.
    RunResult next = Run([](Installer& installer, int32_t) { installer.Terminate(); });
    EXPECT_FALSE(next.failed) << next.message;
    EXPECT_EQ(FilesOf(Now()), FilesOf(before));
  }
}

// A run killed after it wrote the uninstall entry but before it discarded
// its journal has replaced the files and the entry. The next run puts back
// both: the entry with every earlier value and its type, or no entry where
// there was none before.
TEST_F(RollbackTest, AKillAfterTheEntryIsWrittenIsUndoneWithTheEntry) {
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "over an earlier installation" : "a fresh installation");
    Reset();
    if (earlier) InstallFirstVersion();
    WriteArchive(SecondVersion());
    item_.Details.Version = "2.0";
    const State before = Now();
    const State entry_before = EntryState(kGroup);
    ASSERT_EQ(UninstallKeyPresent(kGroup), earlier);

    // What the disk holds at the kill: copied when the entry is written,
    // put back once the run has ended (the registry keeps what the run
    // wrote, as after a kill).
    namespace fs = std::filesystem;
    const fs::path base(Base(*root_));
    const fs::path frozen = base / "frozen";
    std::string not_copied;
    RunResult killed = Run({}, [&](Installer&, InstallStep step) {
      if (step != InstallStep::kEntryWritten) return;
      std::error_code error;
      fs::create_directories(frozen, error);
      for (const char* top : {"dest", "programs"}) {
        fs::copy(base / top, frozen / top, fs::copy_options::recursive, error);
        if (error && not_copied.empty()) not_copied = error.message();
      }
    });
    ASSERT_FALSE(killed.failed) << killed.message;
#ifdef _WIN32
    // Windows lets no one read the journal while the run holds it open;
    // only the kill itself would let it go.
    if (!not_copied.empty()) GTEST_SKIP() << "the running installer holds its journal";
#endif
    ASSERT_EQ(not_copied, "");
    for (const char* top : {"dest", "programs"}) {
      fs::remove_all(base / top);
      fs::rename(frozen / top, base / top);
    }
    fs::remove(frozen);
    ASSERT_NE(EntryState(kGroup), entry_before);

    // Stopped at its first file, the next run leaves just what it found.
    RunResult next = Run([](Installer& installer, int32_t) { installer.Terminate(); });
    EXPECT_FALSE(next.failed) << next.message;
    EXPECT_EQ(FilesOf(Now()), FilesOf(before));
    EXPECT_EQ(UninstallKeyPresent(kGroup), earlier);
  }
}

// The same kill, the run driven step by step as the installer takes them
// (so that it also runs where a running installer's journal cannot be
// copied): the entry's record is replayed with every value's type, over
// values changed, added and removed.
TEST_F(RollbackTest, AnEntryKeptInTheJournalIsPutBackByTheNextRun) {
  InstallFirstVersion();
  AddEntryValue(kGroup, "Blob", 3, std::string("\0\xff\0", 3));
  const State before = EntryState(kGroup);
  {
    RollbackJournal journal(dest_, {});
    journal.KeepEntryBeforeWrite(kGroup, BackUpUninstallEntry(kGroup));
    AddEntryValue(kGroup, "DisplayVersion", kRegSz, std::string("2.0\0", 4));
    AddEntryValue(kGroup, "EstimatedSize", kRegSz, std::string("big\0", 4));
    AddEntryValue(kGroup, "Added", 4, std::string("\1\0\0\0", 4));
    Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
    ASSERT_TRUE(OpenUninstallKey(registry, false) && registry.OpenKey(kGroup, false));
    ASSERT_TRUE(registry.DeleteValue("Blob"));
  }
  ASSERT_NE(EntryState(kGroup), before);

  RunResult next = Run([](Installer& installer, int32_t) { installer.Terminate(); });

  EXPECT_FALSE(next.failed) << next.message;
  EXPECT_EQ(EntryState(kGroup), before);
}

// The journal lies in a folder that others may write to, so a planted one
// must not make the installer delete or move anything outside the places
// an installation writes, nor fetch a backup from elsewhere.
TEST_F(RollbackTest, APlantedJournalTouchesNothingOutsideItsPlaces) {
  const std::string victim = root_->Write("elsewhere/victim.txt", "keep me");
  const std::string foreign = root_->Write("elsewhere/foreign.bak", "not a backup of ours");
  const std::string inside = root_->Write("dest/app/readme.txt", "the user's readme");
  const std::string folder = JoinPath(dest_, ".setup-backup");
  Env::Default().CreateDirectories(folder);
  {
    JournalFileWriter journal(JoinPath(folder, "journal"));
    journal.Append({JournalChange::kCreated, victim, ""});
    // The same file, reached by climbing out of the destination.
    const std::string climbed = JoinPath(dest_, "..\\..\\elsewhere\\victim.txt");
    ASSERT_EQ(Env::Default().FullPath(climbed), Env::Default().FullPath(victim));
    journal.Append({JournalChange::kCreated, climbed, ""});
    journal.Append({JournalChange::kReplaced, inside, foreign});
    journal.Append({JournalChange::kReplaced, victim, JoinPath(folder, "1.bak")});
  }
  root_->Write("dest/app/.setup-backup/1.bak", "planted");
  WriteArchive({{"a.txt", "a"}});

  RunResult run = Run();

  ASSERT_FALSE(run.failed) << run.message;
  EXPECT_EQ(FileBytes(victim), "keep me");
  EXPECT_EQ(FileBytes(foreign), "not a backup of ours");
  EXPECT_EQ(FileBytes(inside), "the user's readme");
  // The backup of a record passed over stays; the journal is used up, so
  // later runs do not replay it over what they installed.
  EXPECT_EQ(root_->Read("dest/app/.setup-backup/1.bak"), "planted");
  EXPECT_FALSE(root_->Exists("dest/app/.setup-backup/journal"));
}

// A journal no one expected (planted in a destination the user owns) is
// replayed, but not unseen: every file it removes or puts back, every
// record it passes over and what it does to the entry are named in the
// notices, which the trace gets.
TEST_F(RollbackTest, AReplaySaysWhatItDid) {
  const std::string users = root_->Write("dest/app/users.txt", "the user's file");
  const std::string outside = root_->Write("elsewhere/x.txt", "outside");
  const std::string dll = JoinPath(dest_, "version.dll");
  const std::string folder = JoinPath(dest_, ".setup-backup");
  {
    Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
    ASSERT_TRUE(OpenUninstallKey(registry, true));
    ASSERT_TRUE(registry.OpenKey("Another App", true));
    registry.WriteString("DisplayName", "Another App");
  }
  Env::Default().CreateDirectories(folder);
  {
    JournalFileWriter journal(JoinPath(folder, "journal"));
    journal.Append({JournalChange::kCreated, users, ""});
    journal.Append({JournalChange::kReplaced, dll, JoinPath(folder, "1.bak")});
    journal.Append({JournalChange::kCreated, outside, ""});
    journal.Append({JournalChange::kCreated, JoinPath(dest_, "never made.txt"), ""});
    journal.Append({JournalChange::kEntry, "Another App", "", {false, {}}});
  }
  root_->Write("dest/app/.setup-backup/1.bak", "a planted library");
  WriteArchive({{"a.txt", "a"}});

  RunResult run = Run();

  ASSERT_FALSE(run.failed) << run.message;
  const std::string said = "Replay of " + JoinPath(folder, "journal") + ": ";
  const std::string full_dest = Env::Default().FullPath(dest_);
  EXPECT_EQ(run.notices,
            (StringList{said + "passed over the uninstall entry Another App, which is not "
                               "this installation's",
                        said + "passed over " + outside +
                            " (outside the installation's places, or reached through a link "
                            "or junction)",
                        said + "put back " + JoinPath(full_dest, "version.dll"),
                        said + "removed " + JoinPath(full_dest, "users.txt")}));
  EXPECT_EQ(FileBytes(dll), "a planted library");
  EXPECT_FALSE(root_->Exists("dest/app/users.txt"));
  EXPECT_TRUE(UninstallKeyPresent("Another App"));
  DeleteUninstallKeyOf("Another App");
}

// A shortcut kept under another group (a killed version whose group was
// renamed since) is passed over; the rest is undone, the journal used up,
// and a later installation into the folder is not touched by it again.
TEST_F(RollbackTest, AReplayIsDoneOnceEvenWhenSomethingIsPassedOver) {
  const std::string folder = JoinPath(dest_, ".setup-backup");
  const std::string old_link = root_->Write("programs/Old Group/Tool.lnk", "the killed run's link");
  const std::string made = JoinPath(dest_, "made.txt");
  root_->Write("dest/app/made.txt", "the killed run's file");
  Env::Default().CreateDirectories(folder);
  {
    JournalFileWriter journal(JoinPath(folder, "journal"));
    journal.Append({JournalChange::kCreated, made, ""});
    journal.Append({JournalChange::kReplaced, old_link, JoinPath(folder, "1.bak")});
  }
  root_->Write("dest/app/.setup-backup/1.bak", "the earlier link");
  WriteArchive({{"made.txt", "this run's file"}});

  ASSERT_FALSE(Run().failed);
  EXPECT_EQ(FileBytes(made), "this run's file");
  EXPECT_EQ(FileBytes(old_link), "the killed run's link");
  EXPECT_EQ(root_->Read("dest/app/.setup-backup/1.bak"), "the earlier link");

  // The later run is a plain installation beside the first one's file (no
  // log makes it an upgrade), so only a second replay could take made.txt.
  Env::Default().RemoveFile(JoinPath(dest_, "install.log"));
  WriteArchive({{"other.txt", "another run"}});
  ASSERT_FALSE(Run().failed);
  EXPECT_EQ(FileBytes(made), "this run's file");
}

// A link inside the destination (a junction needs no privilege on Windows)
// makes a path that reads as inside lead elsewhere; so does a link in the
// backup folder, and a group folder that is itself a link to another
// group's. Replay passes over every record reached through one.
TEST_F(RollbackTest, APlantedJournalActsThroughNoLink) {
  const std::string victim = root_->Write("elsewhere/victim.txt", "keep me");
  const std::string moved_out = root_->Write("elsewhere/system.dll", "a file of the system");
  const std::string other = root_->Write("programs/Other App/other.lnk", "another group's link");
  const std::string folder = JoinPath(dest_, ".setup-backup");
  Env::Default().CreateDirectories(folder);
  if (!MakeFolderLink(InDir(*root_, "elsewhere"), JoinPath(dest_, "linked")) ||
      !MakeFolderLink(InDir(*root_, "elsewhere"), JoinPath(folder, "pull")) ||
      !MakeFolderLink(JoinPath(programs_, "Other App"), JoinPath(programs_, kGroup))) {
    GTEST_SKIP() << "the system makes no links";
  }
  {
    JournalFileWriter journal(JoinPath(folder, "journal"));
    journal.Append({JournalChange::kCreated, JoinPath(dest_, "linked\\victim.txt"), ""});
    journal.Append({JournalChange::kReplaced, JoinPath(dest_, "linked\\planted.txt"),
                    JoinPath(folder, "1.bak")});
    journal.Append({JournalChange::kReplaced, JoinPath(dest_, "pulled.dll"),
                    JoinPath(folder, "pull\\system.dll")});
    journal.Append({JournalChange::kCreated, JoinPath(JoinPath(programs_, kGroup), "other.lnk"), ""});
  }
  root_->Write("dest/app/.setup-backup/1.bak", "the attacker's file");
  WriteArchive({{"a.txt", "a"}});

  RunResult run = Run();

  ASSERT_FALSE(run.failed) << run.message;
  EXPECT_EQ(FileBytes(victim), "keep me");
  EXPECT_EQ(FileBytes(moved_out), "a file of the system");
  EXPECT_FALSE(root_->Exists("elsewhere/planted.txt"));
  EXPECT_FALSE(root_->Exists("dest/app/pulled.dll"));
  EXPECT_EQ(FileBytes(other), "another group's link");
}

// The root of the drive the test folder is on, "/" natively.
std::string VolumeRootOf(const std::string& path) {
  const std::string full = Env::Default().FullPath(path);
  return full.size() > 1 && full[1] == ':' ? full.substr(0, 3) : "/";
}

// With a drive root for a root every path on the drive would count as
// inside: a root like that is no root for replay.
TEST_F(RollbackTest, ADriveRootIsNoRootForReplay) {
  const std::string victim = root_->Write("elsewhere/victim.txt", "keep me");
  const std::string folder = JoinPath(dest_, ".setup-backup");
  Env::Default().CreateDirectories(folder);
  {
    JournalFileWriter journal(JoinPath(folder, "journal"));
    journal.Append({JournalChange::kCreated, victim, ""});
  }
  const std::string drive = VolumeRootOf(dest_);
  ASSERT_TRUE(IsVolumeRoot(drive)) << drive;

  RollbackJournal::RecoverAbandoned(dest_, {dest_, drive}, kGroup, {});

  EXPECT_EQ(FileBytes(victim), "keep me");
  EXPECT_FALSE(root_->Exists("dest/app/.setup-backup/journal"));
}

// A journal in a folder that others may write to could be anyone's: it is
// set aside with a message, and nothing it names is touched.
TEST_F(RollbackTest, AJournalOthersMayChangeIsSetAsideNotReplayed) {
  const std::string made = root_->Write("dest/app/made.txt", "maybe the user's");
  const std::string folder = JoinPath(dest_, ".setup-backup");
  Env::Default().CreateDirectories(folder);
  {
    JournalFileWriter journal(JoinPath(folder, "journal"));
    journal.Append({JournalChange::kCreated, made, ""});
  }
  ASSERT_TRUE(LetEveryoneWrite(folder));
  WriteArchive({{"a.txt", "a"}});

  RunResult run = Run();

  EXPECT_TRUE(run.failed);
  const std::string aside = JoinPath(folder, "journal-set-aside");
  EXPECT_EQ(run.message, "The journal " + JoinPath(folder, "journal") +
                             " was not replayed: it is not this user's own, or others may "
                             "change it. It stays as " + aside +
                             ", and the files beside it may hold an earlier installation's "
                             "content");
  EXPECT_EQ(FileBytes(made), "maybe the user's");
  EXPECT_TRUE(Env::Default().FileExists(aside));
  EXPECT_FALSE(root_->Exists("dest/app/a.txt"));

  RunResult again = Run();
  ASSERT_FALSE(again.failed) << again.message;
  EXPECT_EQ(FileBytes(made), "maybe the user's");
}

// A power cut can keep a move whose record never reached the disk: the
// backup it made is then named by no record, and may be the only copy of
// an earlier file. It stays, and the run says where.
TEST_F(RollbackTest, ABackupTheJournalDoesNotNameIsKept) {
  const std::string folder = JoinPath(dest_, ".setup-backup");
  const std::string a = root_->Write("dest/app/a.txt", "the killed run's a");
  Env::Default().CreateDirectories(folder);
  {
    JournalFileWriter journal(JoinPath(folder, "journal"));
    journal.Append({JournalChange::kReplaced, a, JoinPath(folder, "1.bak")});
  }
  root_->Write("dest/app/.setup-backup/1.bak", "earlier a");
  root_->Write("dest/app/.setup-backup/2.bak", "earlier b");
  const std::string unnamed = JoinPath(folder, "2.bak");
  WriteArchive({{"a.txt", "new a"}});

  RunResult run = Run();

  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.message, "The backup " + unnamed +
                             " is not named by its journal and was kept: it may hold an earlier "
                             "file's content");
  EXPECT_EQ(FileBytes(a), "earlier a");
  EXPECT_EQ(FileBytes(unnamed), "earlier b");

  RunResult again = Run();
  ASSERT_FALSE(again.failed) << again.message;
  EXPECT_EQ(FileBytes(a), "new a");
  EXPECT_EQ(FileBytes(unnamed), "earlier b");
}

// A file marked read-only keeps its mark in the backup folder; after
// success its backup must still go, and the hidden folder with it.
TEST_F(RollbackTest, ReadOnlyBackupsAreDiscardedAfterSuccess) {
  const std::string locked = root_->Write("dest/app/locked.txt", "earlier, read-only");
  ASSERT_TRUE(Env::Default().SetReadOnly(locked, true));
  WriteArchive({{"locked.txt", "new"}, {"b.txt", "b"}});

  RunResult run = Run();

  ASSERT_FALSE(run.failed) << run.message;
  EXPECT_EQ(FileBytes(JoinPath(dest_, "locked.txt")), "new");
  for (const std::string& entry : Tree(dest_)) {
    EXPECT_EQ(entry.find(".setup-backup"), std::string::npos) << entry;
  }
}

// Names that differ in letter case only are two files on a case-sensitive
// folder (natively here; per folder on Windows): each is kept and comes
// back when the journal is undone. Where the folder ignores case they are
// one file, which comes back as it was. An archive that names such twins
// is refused before anything is written; the journal still meets them
// (the user's own files, an earlier log), so it is driven directly here.
TEST_F(RollbackTest, LetterCaseTwinsEachSurviveAStop) {
  root_->Write("dest/app/a.txt", "the user's a");
  root_->Write("dest/app/A.txt", "the user's A");
  root_->Write("dest/app/sub/B.txt", "the user's B");
  root_->Write("dest/app/sub/b.txt", "the user's b");
  const ArchiveFiles twins = {{"A.txt", "new A"},
                              {"a.txt", "new a"},
                              {"sub\\b.txt", "new b"},
                              {"sub\\B.txt", "new B"},
                              {"c.txt", "c"}};
  WriteArchive(twins);
  const State before = Now();

  RunResult run = Run([](Installer& installer, int32_t value) {
    if (value == 80) installer.Terminate();
  });

  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.reports.back(), 100);
  EXPECT_EQ(Now(), before);

  StringList names;
  for (const auto& [name, body] : twins) names.push_back(name);
  RollbackJournal journal(dest_, names);
  for (const auto& [name, body] : twins) {
    const std::string path = JoinPath(dest_, name);
    journal.KeepBeforeWrite(path);
    FileStream out(path, FileMode::kCreate);
    out.WriteBuffer(body.data(), static_cast<int32_t>(body.size()));
    out.Close();
  }
  // As the installer undoes a run: what it wrote goes, then what it kept
  // comes back.
  for (const auto& [name, body] : twins) Env::Default().RemoveFile(JoinPath(dest_, name));
  journal.Restore();
  EXPECT_EQ(Now(), before);
}

// Files in a folder the run made are taken for new without a look at the
// disk. A folder that differs from such a one only in letter case is
// another folder where case counts (natively here), and what stands in it
// must still go aside and come back after a stop.
TEST_F(RollbackTest, AFolderOfAnotherCaseThanOneTheRunMadeIsStillLookedAt) {
  root_->Write("dest/app/Sub/f.txt", "the user's f");
  WriteArchive({{"sub\\new\\g.txt", "g"}, {"Sub\\f.txt", "new f"}, {"h.txt", "h"}});
  const State before = Now();

  int seen = 0;
  RunResult run = Run([&](Installer& installer, int32_t) {
    if (++seen == 2) installer.Terminate();
  });

  EXPECT_FALSE(run.failed) << run.message;
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(Now(), before);
}

// A put-back that fails is reported as the run's failure, and the journal
// stays, so that a later run tries again.
TEST_F(RollbackTest, AnAbandonedBackupThatCannotGoBackFailsTheRunAndStays) {
  const std::string folder = JoinPath(dest_, ".setup-backup");
  const std::string blocked = JoinPath(dest_, "blocked.txt");
  Env::Default().CreateDirectories(folder);
  {
    JournalFileWriter journal(JoinPath(folder, "journal"));
    journal.Append({JournalChange::kReplaced, blocked, JoinPath(folder, "1.bak")});
  }
  root_->Write("dest/app/.setup-backup/1.bak", "earlier");
  Env::Default().CreateDirectories(JoinPath(blocked, "in the way"));
  WriteArchive({{"a.txt", "a"}});

  RunResult run = Run();

  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.message, "Cannot put back " + blocked + "; its earlier content is in " +
                             JoinPath(folder, "1.bak"));
  EXPECT_FALSE(root_->Exists("dest/app/a.txt"));
  EXPECT_EQ(root_->Read("dest/app/.setup-backup/1.bak"), "earlier");

  Env::Default().RemoveFolder(JoinPath(blocked, "in the way"));
  Env::Default().RemoveFolder(blocked);
  RunResult again = Run();
  ASSERT_FALSE(again.failed) << again.message;
  EXPECT_EQ(FileBytes(blocked), "earlier");
  EXPECT_FALSE(Env::Default().DirectoryExists(folder));
}

// The backup folder keeps out of the way of a folder left by an earlier
// run and of the names the archive itself writes.
TEST_F(RollbackTest, BackupFolderAvoidsExistingAndArchiveNames) {
  root_->Write("dest/app/a.txt", "old");
  root_->Write("dest/app/.setup-backup/left", "left over");
  WriteArchive({{".SETUP-BACKUP-2\\x", "x"}, {"a.txt", "new"}});
  const std::set<std::string> before = Snapshot();
  const std::string old_a = FileBytes(JoinPath(dest_, "a.txt"));

  RunResult stopped = Run([](Installer& installer, int32_t value) {
    if (value == 50) installer.Terminate();
  });
  EXPECT_FALSE(stopped.failed) << stopped.message;
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(FileBytes(JoinPath(dest_, "a.txt")), old_a);

  RunResult run = Run();
  ASSERT_FALSE(run.failed) << run.message;
  EXPECT_EQ(FileBytes(JoinPath(dest_, ".SETUP-BACKUP-2\\x")), "x");
  EXPECT_EQ(FileBytes(JoinPath(dest_, ".setup-backup\\left")), "left over");
  EXPECT_FALSE(Env::Default().DirectoryExists(JoinPath(dest_, ".setup-backup-3")));
}

// A file that cannot go back is named with the place of its earlier
// content, which stays; the others still go back.
TEST(RollbackJournalTest, AFileThatCannotGoBackIsNamedAndKept) {
  TestDir dir;
  const std::string dest = InDir(dir, "dest");
  const std::string a = dir.Write("dest/a.txt", "old a");
  const std::string b = dir.Write("dest/b.txt", "old b");
  RollbackJournal journal(dest, {"a.txt", "b.txt"});
  journal.KeepBeforeWrite(a);
  journal.KeepBeforeWrite(b);
  EXPECT_FALSE(dir.Exists("dest/a.txt"));
  dir.Write("dest/b.txt", "new b");
  // A folder now stands where a.txt was, so it cannot be put back.
  Env::Default().CreateDirectories(a);

  std::string error = ErrorOf([&] { journal.Restore(); });

  const std::string prefix = "Cannot put back " + a + "; its earlier content is in ";
  ASSERT_EQ(error.substr(0, prefix.size()), prefix);
  EXPECT_EQ(FileBytes(error.substr(prefix.size())), "old a");
  EXPECT_EQ(dir.Read("dest/b.txt"), "old b");
}

// The entry is put back exactly: changed values, removed ones, added ones,
// whatever their type; an entry that did not exist goes again.
TEST(UninstallEntryBackupTest, RestoresEveryValueExactly) {
  const std::string group = "Backup Test Group";
  DeleteUninstallKeyOf(group);
  {
    Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
    ASSERT_TRUE(OpenUninstallKey(registry, true));
    ASSERT_TRUE(registry.OpenKey(group, true));
    registry.WriteString("DisplayName", "Old");
  }
  AddEntryValue(group, "EstimatedSize", 4, std::string("\x01\x02\0\0", 4));
  AddEntryValue(group, "Blob", 3, std::string("\0\xff\0", 3));
  const State before = EntryState(group);
  ASSERT_EQ(before.size(), 3u);

  UninstallEntryBackup backup = BackUpUninstallEntry(group);
  AddEntryValue(group, "DisplayName", kRegSz, std::string("New\0", 4));
  AddEntryValue(group, "EstimatedSize", kRegSz, std::string("big\0", 4));
  AddEntryValue(group, "DisplayVersion", kRegSz, std::string("2.0\0", 4));
  {
    Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
    ASSERT_TRUE(OpenUninstallKey(registry, false));
    ASSERT_TRUE(registry.OpenKey(group, false));
    ASSERT_TRUE(registry.DeleteValue("Blob"));
  }
  RestoreUninstallEntry(group, backup);
  EXPECT_EQ(EntryState(group), before);

  DeleteUninstallKeyOf(group);
  UninstallEntryBackup absent = BackUpUninstallEntry(group);
  EXPECT_FALSE(absent.existed);
  {
    Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
    ASSERT_TRUE(OpenUninstallKey(registry, true));
    ASSERT_TRUE(registry.OpenKey(group, true));
    registry.WriteString("DisplayName", "Made by the run");
  }
  RestoreUninstallEntry(group, absent);
  EXPECT_FALSE(UninstallKeyPresent(group));
}

// What differs between two states, by name only: the states hold whole
// programs, too large to print.
std::string Differences(const State& now, const State& before) {
  std::string differences;
  for (const auto& [name, value] : now) {
    auto found = before.find(name);
    if (found == before.end()) differences += "new: " + name + "\n";
    else if (found->second != value) differences += "changed: " + name + "\n";
  }
  for (const auto& [name, value] : before) {
    if (!now.count(name)) differences += "gone: " + name + "\n";
  }
  return differences;
}

// The earlier installation lives in another folder than the new one goes
// to: the new one takes it over. Its files and shortcuts go through the
// journal, so a stop, a failure or a killed run brings all of it back.
class TakeOverTest : public RollbackTest {
 public:
  void TearDown() override {
    DeleteUninstallEntry(kGroup, false, InstallScope::kUser);
    RollbackTest::TearDown();
  }

  // The first version in earlier_ (with a user's file beside it when
  // asked), then the second version's archive and shortcuts for dest_.
  void InstallEarlierElsewhere(bool users_file = true) {
    earlier_ = InDir(*root_, "earlier\\app");
    item_.Info.Dest = earlier_;
    WriteArchive({{"a.txt", "first a"}, {"sub\\b.txt", "first b"}, {"sub\\c.txt", "first c"}});
    AddLink("a.txt", "Tool");
    AddLink("sub\\b.txt", "Old\\Only");  // the second version has no such shortcut
    item_.Details.Version = "1.0";
    RunResult first = Run();
    ASSERT_FALSE(first.failed) << first.message;
    if (users_file) root_->Write("earlier/app/mine.txt", "the user's own");
    item_.Info.Dest = dest_;
    item_.LinkTargets.clear();
    item_.LinkNames.clear();
    AddLink("a.txt", "Tool");
    item_.Details.Version = "2.0";
    WriteArchive({{"a.txt", "second a"}, {"new\\d.txt", "second d"}});
  }

  // The machine's entry made the current user's, as a per-user
  // installation leaves it.
  void MoveEntryToTheUser() {
    UninstallEntryBackup as_user = BackUpUninstallEntry(kGroup);
    as_user.scope = InstallScope::kUser;
    RestoreUninstallEntry(kGroup, as_user);
    DeleteUninstallKeyOf(kGroup);
  }

  State NowWithUserEntry() {
    State state = Now();
    for (const auto& [name, value] : EntryState(kGroup, RegistryRoot::kCurrentUser)) {
      state[name] = value;
    }
    return state;
  }

  static bool Notes(const RunResult& run, const std::string& text) {
    for (const std::string& notice : run.notices) {
      if (notice.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::string earlier_;
};

TEST_F(TakeOverTest, TheEarlierFolderKeepsOnlyTheUsersFilesAndOneEntryStays) {
  for (const bool users_file : {true, false}) {
    for (const bool per_user : {false, true}) {
      SCOPED_TRACE(std::string(users_file ? "a user's file" : "no user's file") +
                   (per_user ? ", the earlier one for the user" : ""));
      Reset();
      InstallEarlierElsewhere(users_file);
      if (per_user) MoveEntryToTheUser();

      RunResult run = Run();

      ASSERT_FALSE(run.failed) << run.message;
      const std::set<std::string> left =
          users_file ? std::set<std::string>{"mine.txt"} : std::set<std::string>{};
      EXPECT_EQ(Env::Default().DirectoryExists(earlier_), users_file);
      if (users_file) {
        EXPECT_EQ(Tree(earlier_), left);
      }
      EXPECT_EQ(FileBytes(JoinPath(dest_, "new\\d.txt")), "second d");
      const std::string group_dir = JoinPath(programs_, kGroup);
      EXPECT_EQ(Tree(group_dir), (std::set<std::string>{"Tool.lnk"}));
      EXPECT_EQ(UninstallValue(kGroup, "UninstallString"),
                "\"" + JoinPath(dest_, "uninstall.exe") + "\"");
      EXPECT_EQ(UninstallValue(kGroup, "DisplayVersion"), "2.0");
      EXPECT_TRUE(EntryState(kGroup, RegistryRoot::kCurrentUser).empty());
      EXPECT_TRUE(Notes(run, "Took over the earlier installation of " + std::string(kGroup) +
                                 " in " + earlier_));
      EXPECT_TRUE(Notes(run, "Removed: " + JoinPath(earlier_, "uninstall.exe")));
      EXPECT_EQ(Notes(run, "Removed the current user's uninstall entry"), per_user);
      // Nothing of the journal is left anywhere.
      for (const std::string& entry : Tree(Base(*root_))) {
        EXPECT_EQ(entry.find(".setup-backup"), std::string::npos) << entry;
      }
    }
  }
}

// A stop or a failure after the earlier installation went aside puts it
// back, files, shortcuts and both entries, byte for byte.
TEST_F(TakeOverTest, StopsAndFailuresPutTheEarlierInstallationBack) {
  struct Case {
    const char* what;
    std::function<void(TakeOverTest&)> arrange;
    std::function<void(Installer&, int32_t)> on_report;
    std::function<void(Installer&, InstallStep)> on_step;
    bool failed;
  };
  const std::vector<Case> cases = {
      {"Cancel at the first file", {},
       [](Installer& installer, int32_t) { installer.Terminate(); }, {}, false},
      {"Cancel after the shortcuts", {}, {},
       [](Installer& installer, InstallStep step) {
         if (step == InstallStep::kShortcutsCreated) installer.Terminate();
       },
       false},
      {"uninstall.exe cannot be put in place",
       [](TakeOverTest& t) { Env::Default().CreateDirectories(JoinPath(t.dest_, "uninstall.exe")); },
       {}, {}, true},
  };
  for (const bool per_user : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (per_user ? ", the earlier one for the user" : ""));
      Reset();
      InstallEarlierElsewhere();
      if (per_user) MoveEntryToTheUser();
      if (c.arrange) c.arrange(*this);
      const State before = NowWithUserEntry();

      RunResult run = Run(c.on_report, c.on_step);

      EXPECT_EQ(run.failed, c.failed) << run.message;
      EXPECT_EQ(run.stopped, !c.failed);
      EXPECT_EQ(Differences(NowWithUserEntry(), before), "");
    }
  }
}

// A run killed after the earlier installation went aside, before or after
// the entry was written (and the current user's deleted): the next run into
// the new folder puts the earlier one back where it was, with its entry.
TEST_F(TakeOverTest, AKilledTakeOverIsUndoneByTheNextRun) {
  const struct {
    InstallStep kill_at;
    bool per_user;
  } cases[] = {{InstallStep::kStopFlagRead, false},
               {InstallStep::kEntryWritten, false},
               {InstallStep::kStopFlagRead, true},
               {InstallStep::kEntryWritten, true}};
  for (const auto& [kill_at, per_user] : cases) {
    SCOPED_TRACE(std::string(kill_at == InstallStep::kStopFlagRead ? "before the entry"
                                                                    : "after the entry") +
                 (per_user ? ", the earlier one for the user" : ""));
    Reset();
    InstallEarlierElsewhere();
    if (per_user) MoveEntryToTheUser();
    const State before = NowWithUserEntry();

    namespace fs = std::filesystem;
    const fs::path base(Base(*root_));
    const fs::path frozen = base / "frozen";
    std::string not_copied;
    // The registry as the kill leaves it, put back once the run has ended.
    UninstallEntryBackup entry_at_kill, user_entry_at_kill;
    RunResult killed = Run({}, [&](Installer&, InstallStep step) {
      if (step != kill_at) return;
      entry_at_kill = BackUpUninstallEntry(kGroup);
      user_entry_at_kill = BackUpUninstallEntry(kGroup, InstallScope::kUser);
      std::error_code error;
      fs::create_directories(frozen, error);
      for (const char* top : {"dest", "programs", "earlier"}) {
        fs::copy(base / top, frozen / top, fs::copy_options::recursive, error);
        if (error && not_copied.empty()) not_copied = error.message();
      }
    });
    ASSERT_FALSE(killed.failed) << killed.message;
#ifdef _WIN32
    if (!not_copied.empty()) GTEST_SKIP() << "the running installer holds its journal";
#endif
    ASSERT_EQ(not_copied, "");
    for (const char* top : {"dest", "programs", "earlier"}) {
      fs::remove_all(base / top);
      fs::rename(frozen / top, base / top);
    }
    fs::remove(frozen);
    RestoreUninstallEntry(kGroup, entry_at_kill);
    RestoreUninstallEntry(kGroup, user_entry_at_kill);
    ASSERT_FALSE(Env::Default().FileExists(JoinPath(earlier_, "install.log")));

    RunResult next = Run([](Installer& installer, int32_t) { installer.Terminate(); });

    EXPECT_FALSE(next.failed) << next.message;
    EXPECT_EQ(Differences(FilesOf(NowWithUserEntry()), FilesOf(before)), "");
  }
}

// An earlier folder reached through a link or junction may be anyone's:
// nothing in it is touched, and the notices say why.
TEST_F(TakeOverTest, AnEarlierFolderReachedThroughALinkIsLeftAlone) {
  InstallEarlierElsewhere();
  const std::string real = InDir(*root_, "real");
  Env::Default().MoveFileTo(InDir(*root_, "earlier"), real);
  if (!MakeFolderLink(real, InDir(*root_, "earlier"))) GTEST_SKIP() << "the system makes no links";
  const std::set<std::string> before = Tree(real);

  RunResult run = Run();

  ASSERT_FALSE(run.failed) << run.message;
  EXPECT_EQ(Tree(real), before);
  EXPECT_TRUE(Notes(run, "Passed over " + earlier_ + ": it is reached through the link"));
}

// For the current user alone where the machine has the application: refused
// before anything is written.
TEST_F(TakeOverTest, TheUserAloneIsRefusedWhereTheMachineHasIt) {
  InstallEarlierElsewhere();
  item_.Scope = InstallScope::kUser;
  const State before = NowWithUserEntry();

  RunResult run = Run();

  EXPECT_TRUE(run.failed);
  EXPECT_NE(run.message.find(std::string(kGroup) + " is installed for all users of this computer (in " +
                             earlier_ + ")"),
            std::string::npos)
      << run.message;
  EXPECT_EQ(Differences(NowWithUserEntry(), before), "");
}

}  // namespace
