#include "sys/shell_unit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "sys/path_utils.h"
#include "test_dir.h"
#include "test_util.h"

namespace {

std::string Base(const TestDir& dir) { return dir.path().substr(0, dir.path().size() - 1); }

// Shell Folders of one root: absent, present without "Programs", or with it.
struct ShellFolders {
  bool key = false;
  bool value = false;
  std::string programs;
  const char* desktop = nullptr;  // a "Desktop" value, when given
};

void Arrange(RegistryRoot root, const ShellFolders& setup) {
  {
    Registry registry(root, RegistryAccess::kAll);
    for (const char* key : {"Software", "Microsoft", "Windows", "CurrentVersion", "Explorer"}) {
      registry.OpenKey(key, true);
    }
    registry.DeleteKey("Shell Folders");
  }
  if (!setup.key) return;
  Registry registry(root, RegistryAccess::kAll);
  for (const char* key :
       {"Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"}) {
    registry.OpenKey(key, true);
  }
  if (setup.value) registry.WriteString("Programs", setup.programs);
  if (setup.desktop) registry.WriteString("Desktop", setup.desktop);
}

TEST(GetProgramsFolderTest, TakesTheFirstRootThatHasTheKey) {
  struct Case {
    const char* what;
    ShellFolders user, machine;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"user value wins", {true, true, "C:\\User\\Programs"}, {true, true, "C:\\All\\Programs"},
       "C:\\User\\Programs"},
      {"user key without value ends the search", {true, false, ""},
       {true, true, "C:\\All\\Programs"}, ""},
      {"user value empty", {true, true, ""}, {true, true, "C:\\All\\Programs"}, ""},
      {"no user key", {false, false, ""}, {true, true, "C:\\All\\Programs"}, "C:\\All\\Programs"},
      {"neither root", {false, false, ""}, {false, false, ""}, "c:\\windows\\start-menyn\\program"},
      {"machine key without value", {false, false, ""}, {true, false, ""}, ""},
      {"kept as stored, trailing backslash and all", {true, true, "D:\\P\\"}, {false, false, ""},
       "D:\\P\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arrange(RegistryRoot::kCurrentUser, c.user);
    Arrange(RegistryRoot::kLocalMachine, c.machine);
    EXPECT_EQ(GetProgramsFolder(), c.expected);
  }
}

// The desktop comes from the root the Programs folder came from, never from
// the other one: desktop shortcuts go to the user whose Start menu gets the
// group.
TEST(GetDesktopFolderTest, TakesTheRootOfTheProgramsFolder) {
  struct Case {
    const char* what;
    ShellFolders user, machine;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"user's",
       {true, true, "C:\\U\\P", "C:\\U\\Desktop"},
       {true, true, "C:\\A\\P", "C:\\A\\D"},
       "C:\\U\\Desktop"},
      {"user has Programs, no Desktop: not the machine's",
       {true, true, "C:\\U\\P"},
       {true, true, "C:\\A\\P", "C:\\A\\D"},
       ""},
      {"user key without Programs ends the search as for Programs",
       {true, false, "", "C:\\U\\Desktop"},
       {true, true, "C:\\A\\P", "C:\\A\\D"},
       "C:\\U\\Desktop"},
      {"no user key: the machine's",
       {false, false, ""},
       {true, true, "C:\\A\\P", "C:\\A\\D"},
       "C:\\A\\D"},
      {"neither root: unknown", {false, false, ""}, {false, false, ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arrange(RegistryRoot::kCurrentUser, c.user);
    Arrange(RegistryRoot::kLocalMachine, c.machine);
    EXPECT_EQ(GetDesktopFolder(), c.expected);
  }
}

TEST(CreateShortcutTest, AShortcutInAMissingFolderFailsAtSave) {
  TestDir dir;
  std::string link = JoinPath(Base(dir), "missing\\Tool.lnk");
  EXPECT_EQ(ErrorOf([&] { CreateShortcut("C:\\Apps\\tool.exe", link, ""); }),
            "failed to create shortcut (Save)");
  EXPECT_FALSE(Env::Default().FileExists(link));
}

#ifndef _WIN32
TEST(CreateShortcutTest, WorkingFolderIsTheTargetsFolderAndIconOnlyWhenGiven) {
  struct Case {
    const char* target;
    const char* icon;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"C:\\Apps\\Tool\\tool.exe", "", "target=C:\\Apps\\Tool\\tool.exe\nworkdir=C:\\Apps\\Tool\\\n"},
      {"tool.exe", "", "target=tool.exe\nworkdir=\n"},
      {"C:tool.exe", "", "target=C:tool.exe\nworkdir=C:\n"},
      {"C:\\a\\t.exe", "C:\\a\\t.ico", "target=C:\\a\\t.exe\nworkdir=C:\\a\\\nicon=C:\\a\\t.ico,0\n"},
  };
  TestDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::string link = JoinPath(Base(dir), "Tool.lnk");
    CreateShortcut(c.target, link, c.icon);
    EXPECT_EQ(FileBytes(link), c.expected);
  }
}

TEST(GetWindowsDirTest, StandInReadsTheEnvironment) {
  ::setenv("SETUP_WINDOWS_DIR", "/tmp/fake-windows", 1);
  EXPECT_EQ(GetWindowsDir(), "/tmp/fake-windows");
  ::unsetenv("SETUP_WINDOWS_DIR");
  EXPECT_EQ(GetWindowsDir(), "/tmp");
}
#endif

}  // namespace
