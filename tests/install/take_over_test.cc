// Finding the application's earlier installations through its entries, and
// what a new installation makes of them.
#include "install/take_over.h"

#include <gtest/gtest.h>

#include "install/installed_entry.h"
#include "install/uninstall_entry.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "test_dir.h"
#include "test_paths.h"

namespace {

// Serves both as the registry key the tests write their entries under and as the application name
// expected in the refusal message.
constexpr const char* kGroup = "Take Over Group";

// Opens the uninstall key first and the group's key from there, so the order of the two calls
// decides where the values land. The tests start with the group's key deleted, so passing true has
// to create it. The function returns void because ASSERT_TRUE needs that. A failed assertion
// leaves only this helper, and the calling test runs on.
void WriteEntry(RegistryRoot root, const std::vector<std::pair<std::string, std::string>>& values) {
  Registry registry(root, RegistryAccess::kAll);
  ASSERT_TRUE(OpenUninstallKey(registry, true));
  ASSERT_TRUE(registry.OpenKey(kGroup, true));
  for (const auto& [name, text] : values) registry.WriteString(name, text);
}

void DeleteEntries() {
  for (InstallScope scope : {InstallScope::kMachine, InstallScope::kUser}) {
    DeleteUninstallEntry(kGroup, false, scope);
  }
}

// Clears both scopes before a test as well as after it: an entry left by an aborted run would
// otherwise break the checks for an empty result and for exact counts.
class InstalledEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { DeleteEntries(); }
  void TearDown() override { DeleteEntries(); }
};

// Works on strings alone, so no such programs need to exist. An uninstall string that runs
// uninstall.exe, in whatever case, gives that program's folder; otherwise the install location
// counts. For "C:\My Apps\UNINSTALL.EXE" /x the quotes end the path before the argument, which
// leaves C:\My Apps.
TEST(FolderOfEntryTest, Table) {
  const struct {
    const char* uninstall_string;
    const char* install_location;
    // Expected without a trailing backslash; empty when the entry yields no full path.
    const char* folder;
  } cases[] = {
      {"\"C:\\A\\uninstall.exe\"", "C:\\A\\", "C:\\A"},
      {"\"C:\\My Apps\\UNINSTALL.EXE\" /x", "", "C:\\My Apps"},
      {"C:\\A\\uninstall.exe", "", "C:\\A"},
      // The program the entry runs wins over a location that disagrees.
      {"\"C:\\A\\uninstall.exe\"", "C:\\Elsewhere\\", "C:\\A"},
      // Another program: the location, when there is one.
      {"\"C:\\A\\remove.exe\"", "C:\\B\\", "C:\\B"},
      {"\"C:\\A\\remove.exe\"", "", ""},
      {"", "\\\\server\\share\\app", "\\\\server\\share\\app"},
      // A folder that is no full path would be taken relative to anything.
      {"\"uninstall.exe\"", "", ""},
      {"\"app\\uninstall.exe\"", "app\\", ""},
      {"", "", ""},
      {"\"C:\\A\\uninstall.exe", "", "C:\\A"},  // an unclosed quote
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderOfEntry(c.uninstall_string, c.install_location), c.folder)
        << c.uninstall_string << " | " << c.install_location;
  }
}

TEST_F(InstalledEntryTest, FindsTheEntriesOfBothRootsMachineFirst) {
  EXPECT_TRUE(FindInstalledEntries(kGroup).empty());
  // The user's entry is written first, so finding the machine's at index 0 shows that the order
  // comes from the roots and not from the time of writing.
  WriteEntry(RegistryRoot::kCurrentUser,
             {{"UninstallString", "\"C:\\Users\\u\\Programs\\T\\uninstall.exe\""},
              {"DisplayVersion", "1.2"}});
  // Without an uninstall string the folder has to come from the location, and without
  // DisplayVersion the version stays empty.
  WriteEntry(RegistryRoot::kLocalMachine, {{"InstallLocation", "C:\\T\\"}});

  const std::vector<InstalledEntry> found = FindInstalledEntries(kGroup);

  // Must be an ASSERT, since the lines below index into the vector.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].scope, InstallScope::kMachine);
  EXPECT_EQ(found[0].folder, "C:\\T");
  EXPECT_EQ(found[0].version, "");
  EXPECT_EQ(found[1].scope, InstallScope::kUser);
  EXPECT_EQ(found[1].folder, "C:\\Users\\u\\Programs\\T");
  EXPECT_EQ(found[1].version, "1.2");
  // Another group's entries are not this one's.
  EXPECT_TRUE(FindInstalledEntries("Another Group").empty());
}

TEST_F(InstalledEntryTest, ADwordVersionIsNoVersion) {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
  ASSERT_TRUE(OpenUninstallKey(registry, true) && registry.OpenKey(kGroup, true));
  // Stored as a number instead of a string. The entry must still be found, though it has no other
  // value, and its version reads as empty, not as "2".
  registry.WriteInteger("DisplayVersion", 2);
  const std::vector<InstalledEntry> found = FindInstalledEntries(kGroup);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].version, "");
}

InstalledEntry Entry(InstallScope scope, std::string folder, std::string version = "") {
  InstalledEntry entry;
  entry.scope = scope;
  entry.folder = std::move(folder);
  entry.version = std::move(version);
  return entry;
}

TEST(PlanTakeOverTest, Table) {
  TestDir dir;
  const std::string dest = InDir(dir, "dest");
  const std::string other = InDir(dir, "other");
  const std::string third = InDir(dir, "third");
  const auto machine = InstallScope::kMachine;
  const auto user = InstallScope::kUser;
  const struct {
    const char* what;
    InstallScope scope;
    std::vector<InstalledEntry> entries;
    StringList folders;
    // True where a machine-wide installation meets an entry of the user's, even one in the
    // destination folder that adds nothing to the folders. An installation for the user leaves it
    // false.
    bool user_entry_goes;
  } cases[] = {
      {"nothing installed", machine, {}, {}, false},
      {"the same folder", machine, {Entry(machine, dest)}, {}, false},
      {"the same folder spelt otherwise",
       machine,
       {Entry(machine, InDir(dir, "DEST") + "\\")},
       {},
       false},
      {"another folder", machine, {Entry(machine, other)}, {other}, false},
      {"an entry without a folder", machine, {Entry(machine, "")}, {}, false},
      {"the user's, in another folder", machine, {Entry(user, other)}, {other}, true},
      {"the user's, in the same folder", machine, {Entry(user, dest)}, {}, true},
      {"both, one folder", machine, {Entry(machine, other), Entry(user, other)}, {other}, true},
      {"both, two folders",
       machine,
       {Entry(machine, other), Entry(user, third)},
       {other, third},
       true},
      {"the user's, for the user", user, {Entry(user, other)}, {other}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TakeOverPlan plan = PlanTakeOver(c.entries, c.scope, dest, kGroup);
    EXPECT_EQ(plan.folders, c.folders);
    EXPECT_EQ(plan.user_entry_goes, c.user_entry_goes);
  }
}

TEST(PlanTakeOverTest, TheUserAloneIsRefusedWhereTheMachineHasTheApplication) {
  // The empty folder stands for a machine entry whose folder is unknown; the refusal must not
  // depend on knowing it.
  for (const std::string folder : {"C:\\Program Files\\T", ""}) {
    try {
      PlanTakeOver({Entry(InstallScope::kMachine, folder)}, InstallScope::kUser, "C:\\Mine",
                   kGroup);
      // Reached only if PlanTakeOver returns normally; without it the test would pass when nothing
      // is thrown.
      ADD_FAILURE() << "not refused";
    } catch (const Exception& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(std::string(kGroup) + " is installed for all users"),
                std::string::npos)
          << message;
      // With no folder to name, the message has to drop the whole parenthesis and not show an
      // empty one.
      if (folder.empty())
        EXPECT_EQ(message.find("(in "), std::string::npos) << message;
      else
        EXPECT_NE(message.find("(in " + folder + ")"), std::string::npos) << message;
    }
  }
}

// Versions compare part by part as numbers: 1.10 is newer than 1.9, though as text it would sort
// before it. A missing part counts as zero, so 2.0 and 2 are equal.
TEST(NewerInstalledVersionTest, Table) {
  const auto machine = InstallScope::kMachine;
  const auto user = InstallScope::kUser;
  const struct {
    InstallScope scope;
    std::vector<InstalledEntry> entries;
    const char* medium;
    // The installed version that is newer than the medium's, spelt as in its entry, or empty when
    // there is none or either side has no version.
    const char* newer;
  } cases[] = {
      {machine, {Entry(machine, "C:\\A", "2.0")}, "1.9", "2.0"},
      {machine, {Entry(machine, "C:\\A", "1.10")}, "1.9", "1.10"},
      {machine, {Entry(machine, "C:\\A", "2.0")}, "2", ""},    // the same version
      {machine, {Entry(machine, "C:\\A", "2.0")}, "2.1", ""},  // an upgrade
      {machine, {Entry(machine, "C:\\A", "")}, "1.0", ""},     // no version installed
      {machine, {Entry(machine, "C:\\A", "2.0")}, "", ""},     // none on the medium
      {machine, {Entry(machine, "C:\\A", "2.0")}, "  ", ""},
      {machine, {}, "1.0", ""},
      // The newest of the entries the installation replaces.
      {machine, {Entry(machine, "C:\\A", "1.5"), Entry(user, "C:\\B", "3")}, "1.0", "3"},
      // For the user alone, the machine's entry is not replaced (it is refused).
      {user, {Entry(machine, "C:\\A", "3")}, "1.0", ""},
      {user, {Entry(user, "C:\\B", "3")}, "1.0", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.medium);
    EXPECT_EQ(NewerInstalledVersion(c.entries, c.scope, c.medium), c.newer);
  }
}

}  // namespace
