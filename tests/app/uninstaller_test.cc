#include "app/uninstaller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "file_access.h"
#include "install/install_log.h"
#include "install/install_places.h"
#include "install/uninstall_entry.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "sys/path_utils.h"
#include "test_dir.h"

namespace {

void AddUninstallEntry(const std::string& name) {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
  ASSERT_TRUE(OpenUninstallKey(registry, true));
  ASSERT_TRUE(registry.OpenKey(name, true));
  registry.WriteString("DisplayName", name);
}

void SetProgramsFolder(const std::string& folder) {
  Registry registry(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
  for (const char* key :
       {"Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"}) {
    ASSERT_TRUE(registry.OpenKey(key, true));
  }
  registry.WriteString("Programs", folder);
}

void SetDesktopFolder(const std::string& folder) {
  Registry registry(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
  for (const char* key :
       {"Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"}) {
    ASSERT_TRUE(registry.OpenKey(key, true));
  }
  registry.WriteString("Desktop", folder);
}

// Paths the way the program forms them, with backslashes (the POSIX side
// takes them as separators).
std::string Win(std::string relative) {
  for (char& c : relative) {
    if (c == '/') c = '\\';
  }
  return relative;
}

// An installed application: files below app\, two shortcuts in the program
// group, a stranger's file beside them, and an install log naming them all
// plus a file outside both folders.
class UninstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramsFolder(dir.path() + "programs");  // as stored: no trailing backslash
    for (const char* file : {"app/readme.txt", "app/docs/guide.txt", "programs/Sample Tools/Read me.lnk",
                             "programs/Sample Tools/Docs/Guide.lnk", "programs/Other/keep.lnk",
                             "outside.txt"}) {
      dir.Write(file, "x");
    }
  }

  void WriteLog(const std::string& group, std::vector<std::string> entries) {
    LogCreate(dir.path() + Win("app/install.log"), group);
    for (const std::string& entry : entries) LogAdd(dir.path() + Win(entry));
    LogFinish();
  }

  void WriteFullLog(const std::string& group) {
    WriteLog(group, {"app/readme.txt", "app/docs/guide.txt", "programs/Sample Tools/Read me.lnk",
                     "programs/Sample Tools/Docs/Guide.lnk", "outside.txt"});
  }

  bool Run(std::string* asked = nullptr, bool answer = true) {
    return UninstallFromLog(dir.path() + Win("app/install.log"), [&](const std::string& name) {
      if (asked) *asked = name;
      return answer;
    });
  }

  TestDir dir;
};

TEST_F(UninstallTest, YesRemovesFilesFoldersLogAndEntry) {
  WriteFullLog("Sample Tools");
  AddUninstallEntry("Sample Tools");
  AddUninstallEntry("Other");
  dir.Write("app/user-notes.txt", "mine");
  std::string asked;
  EXPECT_TRUE(Run(&asked));
  EXPECT_EQ(asked, "Sample Tools");
  for (const char* gone : {"app/readme.txt", "app/docs/guide.txt", "app/docs", "app/install.log",
                           "programs/Sample Tools"}) {
    EXPECT_FALSE(dir.Exists(gone)) << gone;
  }
  // A file the user added keeps the install folder; outside files stay.
  EXPECT_TRUE(dir.Exists("app/user-notes.txt"));
  EXPECT_TRUE(dir.Exists("outside.txt"));
  EXPECT_TRUE(dir.Exists("programs/Other/keep.lnk"));
  EXPECT_FALSE(UninstallEntryExists("Sample Tools"));
  EXPECT_TRUE(UninstallEntryExists("Other"));
}

// The installation's uninstall.exe is in no log. A removal run from
// elsewhere (here the running program is the test) deletes it at once, so
// the install folder goes too; No leaves it.
TEST_F(UninstallTest, RemovalFromElsewhereTakesTheUninstallerAndTheFolder) {
  WriteFullLog("Sample Tools");
  dir.Write("app/uninstall.exe", "the program");
  EXPECT_FALSE(Run(nullptr, false));
  EXPECT_TRUE(dir.Exists("app/uninstall.exe"));
  EXPECT_TRUE(Run());
  EXPECT_FALSE(dir.Exists("app"));
}

TEST_F(UninstallTest, NoChangesNothing) {
  WriteFullLog("Sample Tools");
  AddUninstallEntry("Sample Tools");
  std::string asked;
  EXPECT_FALSE(Run(&asked, false));
  EXPECT_EQ(asked, "Sample Tools");
  for (const char* kept : {"app/readme.txt", "app/docs/guide.txt", "app/install.log",
                           "programs/Sample Tools/Read me.lnk", "outside.txt"}) {
    EXPECT_TRUE(dir.Exists(kept)) << kept;
  }
  EXPECT_TRUE(UninstallEntryExists("Sample Tools"));
  // The log was closed again: it can be opened once more.
  EXPECT_EQ(LogOpen(dir.path() + "app/install.log"), "Sample Tools");
  LogClose();
}

TEST_F(UninstallTest, MissingListedFilesArePassedOver) {
  WriteFullLog("Sample Tools");
  Env::Default().RemoveFile(dir.path() + "app/readme.txt");
  EXPECT_TRUE(Run());
  EXPECT_FALSE(dir.Exists("app/docs/guide.txt"));
  EXPECT_FALSE(dir.Exists("programs/Sample Tools"));
}

// A group name that would lead out of the application's own folder and key
// touches neither the Programs folder nor any registry key.
TEST_F(UninstallTest, ForeignGroupNameTouchesNoGroupAndNoKey) {
  // "." (or a last component ".") would make the Programs folder itself the
  // group folder: its entries would count as the group's, and its empty
  // subfolders would go with the clean-up.
  const char* const names[] = {"",        "\\Other", "..",     "Sample Tools\\..\\Other",
                               "C:Other", "a:b",     ".",      "Sample Tools\\..",
                               "Other\\.", "..."};
  std::filesystem::create_directories(dir.path() + "programs/StartUp");
  for (const char* name : names) {
    SCOPED_TRACE(name);
    dir.Write("app/readme.txt", "x");
    AddUninstallEntry("Other");
    WriteLog(name, {"app/readme.txt", "programs/Other/keep.lnk"});
    EXPECT_TRUE(Run());
    EXPECT_FALSE(dir.Exists("app/readme.txt"));
    EXPECT_TRUE(dir.Exists("programs/Other/keep.lnk"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "programs/StartUp"));
    EXPECT_TRUE(UninstallEntryExists("Other"));
  }
}

// The log named relative to the current folder, or with "." and ".." in
// its path, still finds its entries, which hold full paths.
TEST_F(UninstallTest, OtherSpellingsOfTheLogPathFindTheEntries) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string spellings[] = {Win("app/install.log"), Win("./app/../app/install.log"),
                                   dir.path() + Win("app/docs/../install.log")};
  for (const std::string& log : spellings) {
    SCOPED_TRACE(log);
    dir.Write("app/readme.txt", "x");
    dir.Write("programs/Sample Tools/Read me.lnk", "x");
    WriteLog("Sample Tools", {"app/readme.txt", "programs/Sample Tools/Read me.lnk"});
    EXPECT_TRUE(UninstallFromLog(log, [](const std::string&) { return true; }));
    EXPECT_FALSE(dir.Exists("app/readme.txt"));
    EXPECT_FALSE(dir.Exists("app/install.log"));
    EXPECT_FALSE(dir.Exists("programs/Sample Tools/Read me.lnk"));
  }
  std::filesystem::current_path(before);
}

TEST_F(UninstallTest, MissingLogIsReportedBeforeAsking) {
  bool asked = false;
  const std::string path = dir.path() + "nowhere/install.log";
  try {
    UninstallFromLog(path, [&](const std::string&) { return asked = true; });
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
  }
  EXPECT_FALSE(asked);
}

// A log cut short: the entries before the damage go, everything else stays.
TEST_F(UninstallTest, TruncatedLogStopsAtTheDamage) {
  WriteFullLog("Sample Tools");
  AddUninstallEntry("Sample Tools");
  std::string bytes = dir.Read("app/install.log");
  // Drop the last entry (outside.txt) and a byte of the one before it.
  size_t cut = bytes.rfind(Win("programs/Sample Tools/Docs"));
  ASSERT_NE(cut, std::string::npos);
  dir.Write("app/install.log", bytes.substr(0, cut + 5));
  EXPECT_THROW(Run(), EReadError);
  EXPECT_FALSE(dir.Exists("app/readme.txt"));
  EXPECT_TRUE(dir.Exists("programs/Sample Tools/Docs/Guide.lnk"));
  EXPECT_TRUE(dir.Exists("app/install.log"));
  EXPECT_TRUE(UninstallEntryExists("Sample Tools"));
}

// A link in the install folder, and one in the group's folder to another
// group's folder, make entries that read as inside lead elsewhere: the
// removal passes over them, removes no emptied folder through them, and
// says so. A group folder that is itself a link (the shortcuts' folder is
// always one the installer made) is neither emptied nor cleaned up.
TEST_F(UninstallTest, NothingIsRemovedThroughALink) {
  const std::string programs = dir.path() + "programs";
  const std::string group = JoinPath(programs, "Sample Tools");
  const std::string other = JoinPath(programs, "Other");
  const std::string app_link = JoinPath(Env::Default().FullPath(dir.path() + "app"), "ulink");
  struct Case {
    const char* what;
    std::function<bool()> arrange;  // false: the system makes no links
    std::vector<std::string> entries;
    std::vector<std::pair<std::string, std::string>> passed_over;  // entry, link
  };
  const std::vector<Case> cases = {
      {"links inside both folders",
       [&] {
         return MakeFolderLink(dir.path() + "elsewhere", dir.path() + Win("app/ulink")) &&
                MakeFolderLink(other, JoinPath(group, "glink"));
       },
       {"app/readme.txt", "app/ulink/victim.txt", "app/ulink/sub/victim.txt",
        "programs/Sample Tools/glink/keep.lnk", "programs/Sample Tools/Read me.lnk"},
       {{"app/ulink/victim.txt", app_link},
        {"app/ulink/sub/victim.txt", app_link},
        {"programs/Sample Tools/glink/keep.lnk",
         JoinPath(JoinPath(Env::Default().FullPath(programs), "Sample Tools"), "glink")}}},
      {"the group folder a link",
       [&] {
         std::filesystem::remove_all(dir.path() + "programs/Sample Tools");
         return MakeFolderLink(other, group);
       },
       {"app/readme.txt", "programs/Sample Tools/keep.lnk"},
       {{"programs/Sample Tools/keep.lnk", JoinPath(Env::Default().FullPath(programs), "Sample Tools")},
        {"", JoinPath(Env::Default().FullPath(programs), "Sample Tools")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir.path() + "app/ulink");
    std::filesystem::remove(dir.path() + "programs/Sample Tools/glink");
    dir.Write("app/readme.txt", "x");
    dir.Write("elsewhere/victim.txt", "keep");
    dir.Write("elsewhere/sub/victim.txt", "keep too");
    std::filesystem::create_directories(dir.path() + "elsewhere/empty");
    std::filesystem::create_directories(dir.path() + "programs/Other/Empty");
    if (!c.arrange()) GTEST_SKIP() << "the system makes no links";
    WriteLog("Sample Tools", c.entries);
    RemovalReport report;

    EXPECT_TRUE(UninstallFromLog(dir.path() + Win("app/install.log"),
                                 [](const std::string&) { return true; }, &report));
    const StringList& said = report.passed_over;

    EXPECT_FALSE(dir.Exists("app/readme.txt"));
    for (const char* kept : {"elsewhere/victim.txt", "elsewhere/sub/victim.txt", "elsewhere/empty",
                             "programs/Other/keep.lnk", "programs/Other/Empty"}) {
      EXPECT_TRUE(dir.Exists(kept)) << kept;
    }
    std::vector<std::string> expected;
    for (const auto& [entry, link] : c.passed_over) {
      expected.push_back(
          PassedOverThroughLink(entry.empty() ? group : dir.path() + Win(entry), link));
    }
    EXPECT_EQ(said, expected);
  }
}

// Desktop shortcuts are logged like the group's: the removal takes each
// .lnk file the log names directly on the desktop of the Programs folder's
// user, and nothing else there, logged or not.
TEST_F(UninstallTest, RemovesTheLoggedShortcutsOnTheDesktopAndNothingElseThere) {
  SetDesktopFolder(dir.path() + "desktop");
  for (const char* file :
       {"desktop/Read me.lnk", "desktop/GUIDE.LNK", "desktop/Mine.lnk", "desktop/notes.txt",
        "desktop/sub/deeper.lnk", "desktop/nolnk", "elsewhere/stray.lnk"}) {
    dir.Write(file, "x");
  }
  WriteLog("Sample Tools",
           {"app/readme.txt", "programs/Sample Tools/Read me.lnk", "desktop/Read me.lnk",
            "desktop/GUIDE.LNK", "desktop/notes.txt", "desktop/sub/deeper.lnk", "desktop/nolnk",
            "desktop/../elsewhere/stray.lnk", "elsewhere/stray.lnk"});

  EXPECT_TRUE(Run());

  for (const char* gone : {"desktop/Read me.lnk", "desktop/GUIDE.LNK", "app/readme.txt"}) {
    EXPECT_FALSE(dir.Exists(gone)) << gone;
  }
  for (const char* kept : {"desktop/Mine.lnk", "desktop/notes.txt", "desktop/sub/deeper.lnk",
                           "desktop/nolnk", "elsewhere/stray.lnk"}) {
    EXPECT_TRUE(dir.Exists(kept)) << kept;
  }
}

// A logged desktop shortcut that is a link itself leads elsewhere: the
// removal passes over it and says so.
TEST_F(UninstallTest, ADesktopShortcutThatIsALinkIsPassedOver) {
  SetDesktopFolder(dir.path() + "desktop");
  dir.Write("elsewhere/target.lnk", "keep");
  std::filesystem::create_directories(dir.path() + "desktop");
  std::error_code error;
  std::filesystem::create_symlink(dir.path() + "elsewhere/target.lnk",
                                  dir.path() + "desktop/Tool.lnk", error);
  if (error) GTEST_SKIP() << "the system makes no links";
  WriteLog("Sample Tools", {"desktop/Tool.lnk"});
  RemovalReport report;

  EXPECT_TRUE(UninstallFromLog(
      dir.path() + Win("app/install.log"), [](const std::string&) { return true; }, &report));

  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "desktop/Tool.lnk"));
  EXPECT_EQ(dir.Read("elsewhere/target.lnk"), "keep");
  const std::string full = JoinPath(Env::Default().FullPath(dir.path() + "desktop"), "Tool.lnk");
  EXPECT_EQ(report.passed_over,
            (StringList{PassedOverThroughLink(dir.path() + Win("desktop/Tool.lnk"), full)}));
}

TEST(IsOwnGroupNameTest, Table) {
  const std::pair<const char*, bool> cases[] = {
      {"Sample Tools", true}, {"Vendor\\Tools", true}, {"", false},       {"\\Tools", false},
      {"..", false},          {"a\\..\\b", false},     {"C:Tools", false}, {"Tools\\", false},
      {".", false},           {"Tools\\.", false},     {".\\Tools", false}, {"...", false},
  };
  for (const auto& [name, own] : cases) EXPECT_EQ(IsOwnGroupName(name), own) << name;
}

}  // namespace
