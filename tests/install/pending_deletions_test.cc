// Deletions planned for the next start of Windows that a new installation
// takes back: the system's list of pending operations and wininit.ini.
#include "install/pending_deletions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "installer_fixture.h"
#include "platform/file_stream.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "test_dir.h"
#include "test_util.h"

namespace {

using Strings = std::vector<std::string>;

// Shared by the list and the wininit tests below. The folder is a prefix of the file's path, so a
// comparison by prefix instead of whole path would show up as a wrong result.
const char kExe[] = "C:\\Apps\\Tools\\uninstall.exe";
const char kDir[] = "C:\\Apps\\Tools";

TEST(PendingDeletions, OnlyDeletionsOfTheGivenPathsAreDropped) {
  // The strings come in pairs, source then target, and an empty target marks a deletion. In the
  // third case the pair new.dll, uninstall.exe is therefore a rename onto the given path and
  // stays, while the pair uninstall.exe, "" goes. Both halves of a pair must go together, or each
  // later source would be read as a target.
  const struct {
    const char* what;
    Strings before;
    Strings after;
  } cases[] = {
      {"the file and its folder, as MoveFileEx writes them",
       {"\\??\\C:\\Apps\\Tools\\uninstall.exe", "", "\\??\\C:\\Apps\\Tools", ""},
       {}},
      {"other letter case, other separators, a trailing separator",
       {"\\??\\c:/apps/TOOLS/Uninstall.EXE", "", "\\??\\C:\\Apps\\Tools\\", ""},
       {}},
      {"another program's deletions and renames stay",
       {"\\??\\C:\\Other\\uninstall.exe", "", "\\??\\C:\\Apps\\Tools\\uninstall.exe", "",
        "\\??\\C:\\new.dll", "!\\??\\C:\\Apps\\Tools\\uninstall.exe"},
       {"\\??\\C:\\Other\\uninstall.exe", "", "\\??\\C:\\new.dll",
        "!\\??\\C:\\Apps\\Tools\\uninstall.exe"}},
      {"a file inside the folder is not the folder",
       {"\\??\\C:\\Apps\\Tools\\readme.txt", "", "\\??\\C:\\Apps\\Tool", ""},
       {"\\??\\C:\\Apps\\Tools\\readme.txt", "", "\\??\\C:\\Apps\\Tool", ""}},
      {"a list that is not made of pairs is left alone",
       {"\\??\\C:\\Apps\\Tools\\uninstall.exe", "", "\\??\\C:\\x"},
       {"\\??\\C:\\Apps\\Tools\\uninstall.exe", "", "\\??\\C:\\x"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithoutPendingDeletions(c.before, {kExe, kDir}), c.after) << c.what;
  }
}

// The empty string is the second half of each deletion, so losing one in the round trip would
// shift all pairs after it.
TEST(PendingDeletions, MultiStringKeepsEmptyStrings) {
  const Strings list = {"\\??\\C:\\a", "", "\\??\\C:\\b", "!\\??\\C:\\c"};
  const std::string data = JoinMultiString(list);
  // 30 bytes: 8 + 1 for the first path, 1 for the empty string's own terminator, 8 + 1 and 9 + 1
  // for the other two, and 1 that ends the list. Two zeros in a row therefore do not end the list
  // by themselves.
  EXPECT_EQ(data, std::string("\\??\\C:\\a\0\0\\??\\C:\\b\0!\\??\\C:\\c\0\0", 30));
  EXPECT_EQ(SplitMultiString(data), list);
  // 8 characters and three zeros: the end of the path, the empty string and the end of the list.
  // The last zero must not count as one more empty string.
  EXPECT_EQ(SplitMultiString(std::string("\\??\\C:\\a\0\0\0", 11)), (Strings{"\\??\\C:\\a", ""}));
  EXPECT_EQ(SplitMultiString(std::string(1, '\0')), Strings{});
}

TEST(PendingDeletions, WininitLosesOnlyTheRenameLinesNamingThePaths) {
  // A line reads target=source, and NUL as the target means deletion. Of the lines naming the
  // file, the one under [boot] is in the wrong section and the last one is a rename, so both stay.
  // The section name, NUL and the path match in any letter case, and blanks around the equals sign
  // or at the end do not matter.
  const std::string text =
      "[boot]\r\nNUL=C:\\Apps\\Tools\\uninstall.exe\r\n"
      "\r\n[rename]\r\nNUL=C:\\APPS\\TOOLS\\UNINST~1.EXE\r\n"
      "\r\n[Rename]\r\nnul = C:\\Apps\\Tools\\uninstall.exe \r\nNUL=C:\\OLD.EXE\r\n"
      "C:\\NEW.EXE=C:\\Apps\\Tools\\uninstall.exe\n";
  // Section headers stay even when nothing is left below them, and the line endings are kept as
  // found, including the bare \n at the end.
  const std::string expected =
      "[boot]\r\nNUL=C:\\Apps\\Tools\\uninstall.exe\r\n"
      "\r\n[rename]\r\n"
      "\r\n[Rename]\r\nNUL=C:\\OLD.EXE\r\n"
      "C:\\NEW.EXE=C:\\Apps\\Tools\\uninstall.exe\n";
  // The short name is given as a path of its own beside the long one.
  EXPECT_EQ(WithoutWininitDeletions(text, {kExe, "C:\\APPS\\TOOLS\\UNINST~1.EXE"}), expected);
  EXPECT_EQ(WithoutWininitDeletions(expected, {kExe}), expected);
}

void SetPendingOperations(const Strings& list) {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
  // Each step opens a key below the one before and creates it if needed. A failed ASSERT_TRUE
  // leaves only this helper; the calling test goes on.
  for (const char* key : {"SYSTEM", "CurrentControlSet", "Control", "Session Manager"}) {
    ASSERT_TRUE(registry.OpenKey(key, true));
  }
  RegistryValue value;
  value.kind = RegistryValueKind::kOther;
  value.type = kRegMultiSz;
  value.data = JoinMultiString(list);
  registry.WriteValue(kPendingRenamesValue, value);
}

// The list as it stands; {"<missing>"} without the value.
Strings PendingOperations() {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kRead);
  for (const char* key : {"SYSTEM", "CurrentControlSet", "Control", "Session Manager"}) {
    if (!registry.OpenKey(key, false)) return {"<missing>"};
  }
  RegistryValue value;
  // The marker keeps a deleted value apart from one that holds an empty list, which would come
  // back as {}.
  if (!registry.ReadValue(kPendingRenamesValue, &value)) return {"<missing>"};
  return SplitMultiString(value.data);
}

std::string WininitPath() { return JoinPath(GetWindowsDir(), "wininit.ini"); }

void WriteWininit(const std::string& text) {
  FileStream file(WininitPath(), FileMode::kCreate);
  file.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  file.Close();
}

// Natively the Windows folder is the test's own; under Wine the test's
// prefix is its own.
class InstallerAfterRemoval : public InstallerTest {
 protected:
  void SetUp() override {
    // The folder is made and the variable set before the base class prepares anything, so no step
    // of the test sees another Windows folder.
    windows_ = std::make_unique<TestDir>();
#ifndef _WIN32
    ::setenv("SETUP_WINDOWS_DIR", windows_->path().c_str(), 1);
#endif
    InstallerTest::SetUp();
  }
  void TearDown() override {
#ifndef _WIN32
    ::unsetenv("SETUP_WINDOWS_DIR");
#endif
    InstallerTest::TearDown();
  }
  // Destroyed with the fixture, after TearDown has unset the variable that names it.
  std::unique_ptr<TestDir> windows_;
};

// An earlier removal planned uninstall.exe and the folder for deletion at
// the next start; a new installation into the same folder takes both off
// the lists and leaves every other planned operation in place.
TEST_F(InstallerAfterRemoval, InstallationCancelsTheDeletionsOfItsUninstaller) {
  const std::string exe = JoinPath(dest_, "uninstall.exe");
  const Strings other = {"\\??\\C:\\elsewhere\\old.tmp", ""};
  SetPendingOperations({"\\??\\" + exe, "", "\\??\\" + dest_, "", other[0], other[1]});
  const std::string other_ini = "[rename]\r\nNUL=C:\\ELSEWH~1\\OLD.TMP\r\n";
  // The registry list above holds the long path and this file the short one, so the installer has
  // to recognise the uninstaller in both forms.
  WriteWininit(other_ini + "\r\n[rename]\r\nNUL=" + ShortPath(exe) + "\r\n");

  WriteArchive({{"a.txt", "a"}});
  RunResult run = Run();
  ASSERT_FALSE(run.failed) << run.message;
  EXPECT_EQ(PendingOperations(), other);
  EXPECT_EQ(FileBytes(WininitPath()), other_ini + "\r\n[rename]\r\n");

  // Nothing left to cancel: the value goes, and the file stays as it is.
  SetPendingOperations({"\\??\\" + exe, ""});
  ASSERT_FALSE(Run().failed);
  // The only pair was the uninstaller's, so the list became empty; the value is then deleted, not
  // written back without strings.
  EXPECT_EQ(PendingOperations(), Strings{"<missing>"});
  EXPECT_EQ(FileBytes(WininitPath()), other_ini + "\r\n[rename]\r\n");
}

}  // namespace
