// The engine on a real Windows: shortcuts read back through the shell link
// object, the real registry, real folders, and one whole installation.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include "bytes.h"
#include "install/installer.h"
#include "installer_fixture.h"
#include "platform/file_stream.h"
#include "platform/shell.h"
#include "platform/win32/scoped_win.h"
#include "sys/shell_unit.h"
#include "test_util.h"

namespace {

struct LinkInfo {
  std::string target, working_dir, icon;
  int icon_index = -1;
};

// Loads a .lnk through IShellLinkA and IPersistFile, as the shell does.
LinkInfo ReadLink(const std::string& link_file) {
  CoInitialize(nullptr);
  LinkInfo info;
  ComRef<IShellLinkA> link;
  EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkA, link.out_void())));
  if (!link.get()) return info;
  ComRef<IPersistFile> file;
  EXPECT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.out_void())));
  if (!file.get()) return info;
  WCHAR wide[1024] = {0};
  MultiByteToWideChar(CP_ACP, 0, link_file.c_str(), -1, wide, 1024);
  EXPECT_TRUE(SUCCEEDED(file->Load(wide, STGM_READ))) << link_file;
  char buffer[1024] = {0};
  link->GetPath(buffer, sizeof buffer, nullptr, SLGP_RAWPATH);
  info.target = buffer;
  buffer[0] = 0;
  link->GetWorkingDirectory(buffer, sizeof buffer);
  info.working_dir = buffer;
  buffer[0] = 0;
  link->GetIconLocation(buffer, sizeof buffer, &info.icon_index);
  info.icon = buffer;
  return info;
}

TEST(ShellWineTest, ShortcutHoldsTargetWorkingFolderAndOptionalIcon) {
  TestDir dir;
  std::string target = dir.Write("Apps\\Tool\\tool.exe", "MZ");
  std::string icon = dir.Write("Apps\\Tool\\tool.ico", "");
  std::string link = InDir(dir, "Tool.lnk");

  CreateShortcut(target, link, "");
  LinkInfo plain = ReadLink(link);
  EXPECT_EQ(plain.target, target);
  EXPECT_EQ(plain.working_dir, InDir(dir, "Apps\\Tool\\"));
  EXPECT_EQ(plain.icon, "");

  std::string with_icon = InDir(dir, "Icon.lnk");
  CreateShortcut(target, with_icon, icon);
  LinkInfo iconic = ReadLink(with_icon);
  EXPECT_EQ(iconic.icon, icon);
  EXPECT_EQ(iconic.icon_index, 0);
}

TEST(ShellWineTest, ShortcutInAMissingFolderFailsAtSave) {
  TestDir dir;
  std::string link = InDir(dir, "missing\\Tool.lnk");
  try {
    CreateShortcut("C:\\windows\\notepad.exe", link, "");
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "failed to create shortcut (Save)");
  }
  EXPECT_FALSE(Env::Default().FileExists(link));
}

void SetRaw(HKEY root, const char* value_name, DWORD type, const void* data, DWORD size) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  ScopedRegKey key(opened);
  RegSetValueExA(key, value_name, 0, type, static_cast<const BYTE*>(data), size);
}

TEST(ShellWineTest, ProgramsValueThatIsNotAStringFallsThroughToTheMachine) {
  DWORD number = 42;
  SetRaw(HKEY_CURRENT_USER, "Programs", REG_DWORD, &number, sizeof number);
  const char machine[] = "C:\\All Users\\Programs";
  SetRaw(HKEY_LOCAL_MACHINE, "Programs", REG_SZ, machine, sizeof machine);
  EXPECT_EQ(GetProgramsFolder(), machine);

  // An expandable string is taken as stored, references unexpanded.
  const char expandable[] = "%USERPROFILE%\\Programs";
  SetRaw(HKEY_CURRENT_USER, "Programs", REG_EXPAND_SZ, expandable, sizeof expandable);
  EXPECT_EQ(GetProgramsFolder(), expandable);
  // A value of size 0 is the empty folder.
  SetRaw(HKEY_CURRENT_USER, "Programs", REG_SZ, "", 0);
  EXPECT_EQ(GetProgramsFolder(), "");
}

TEST(ShellWineTest, WindowsDirectoryAndShortPaths) {
  char expected[1024];
  GetWindowsDirectoryA(expected, sizeof expected);
  EXPECT_EQ(GetWindowsDir(), expected);
  EXPECT_TRUE(Env::Default().DirectoryExists(GetWindowsDir()));

  TestDir dir;
  std::string long_name = dir.Write("A rather long folder name\\file with blanks.txt", "x");
  std::string short_name = ShortPath(long_name);
  EXPECT_TRUE(Env::Default().FileExists(short_name)) << short_name;
  EXPECT_EQ(short_name.find(' '), std::string::npos) << short_name;
  EXPECT_EQ(ShortPath("C:\\does\\not\\exist.txt"), "C:\\does\\not\\exist.txt");
}

// One whole installation into the real Start menu and registry.
class InstallWineTest : public InstallerTest {};

TEST_F(InstallWineTest, InstallsIntoTheRealStartMenuAndRegistry) {
  // Use the Programs folder the system really has.
  Registry registry(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
  for (const char* key :
       {"Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"}) {
    registry.OpenKey(key, true);
  }
  char real[MAX_PATH] = {0};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, real, CSIDL_PROGRAMS, TRUE));
  registry.WriteString("Programs", real);
  ASSERT_EQ(GetProgramsFolder(), real);

  WriteArchive({{"tool.exe", "MZ tool"}, {"doc\\readme.txt", "read me"}, {"doc\\empty.dat", ""}});
  AddLink("tool.exe", "Tool");
  AddLink("doc\\readme.txt", "Docs\\Read me");

  RunResult run = Run();

  ASSERT_FALSE(run.failed) << run.message;
  EXPECT_EQ(run.reports, (std::vector<int32_t>{0, 33, 67, 100}));
  EXPECT_EQ(FileBytes(JoinPath(dest_, "tool.exe")), "MZ tool");
  EXPECT_EQ(FileBytes(JoinPath(dest_, "doc\\readme.txt")), "read me");
  EXPECT_EQ(FileBytes(JoinPath(dest_, "doc\\empty.dat")), "");

  std::string group_dir = JoinPath(real, kGroup);
  std::string link1 = JoinPath(group_dir, "Tool.lnk");
  std::string link2 = JoinPath(group_dir, "Docs\\Read me.lnk");
  LinkInfo tool = ReadLink(link1);
  EXPECT_EQ(tool.target, JoinPath(dest_, "tool.exe"));
  EXPECT_EQ(tool.working_dir, JoinPath(dest_, ""));
  LinkInfo docs = ReadLink(link2);
  EXPECT_EQ(docs.target, JoinPath(dest_, "doc\\readme.txt"));
  EXPECT_EQ(docs.working_dir, JoinPath(dest_, "doc\\"));

  EXPECT_EQ(FileBytes(JoinPath(dest_, "install.log")),
            Int32Bytes(5) + Counted(kGroup) + Counted(JoinPath(dest_, "tool.exe")) +
                Counted(JoinPath(dest_, "doc\\readme.txt")) +
                Counted(JoinPath(dest_, "doc\\empty.dat")) + Counted(link1) + Counted(link2));
  std::string uninstaller = JoinPath(dest_, "uninstall.exe");
  EXPECT_EQ(FileBytes(uninstaller), FileBytes(Env::Default().ExePath()));
  EXPECT_EQ(UninstallValue(kGroup, "DisplayName"), kGroup);
  EXPECT_EQ(UninstallValue(kGroup, "UninstallString"), "\"" + uninstaller + "\"");

  Env::Default().RemoveFile(link1);
  Env::Default().RemoveFile(link2);
  Env::Default().RemoveFolder(JoinPath(group_dir, "Docs"));
  Env::Default().RemoveFolder(group_dir);
}

TEST_F(InstallWineTest, StopDuringTheFilesLeavesNoShortcutNoEntryAndNoFolders) {
  WriteArchive({{"a.txt", "a"}, {"sub\\b.txt", "b"}, {"c.txt", "c"}});
  AddLink("a.txt", "Tool");
  std::set<std::string> before = Snapshot();
  RunResult run = Run([](Installer& installer, int32_t value) {
    if (value == 33) installer.Terminate();
  });
  EXPECT_FALSE(run.failed) << run.message;
  EXPECT_EQ(run.reports, (std::vector<int32_t>{0, 33, 100}));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(UninstallKeyPresent(kGroup));
}

}  // namespace
