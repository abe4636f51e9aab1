#include "install/uninstall_entry.h"

#include <gtest/gtest.h>

#include "installer_fixture.h"

namespace {

constexpr const char* kGroup = "Entry Test Group";

// The raw bytes of a value of the group's entry and its kind; "<missing>"
// when absent.
std::string RawValue(const std::string& name, RegistryValueKind* kind = nullptr) {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kRead);
  if (!OpenUninstallKey(registry, false) || !registry.OpenKey(kGroup, false)) return "<missing>";
  RegistryValue value;
  if (!registry.ReadValue(name, &value)) return "<missing>";
  if (kind) *kind = value.kind;
  return value.data;
}

std::string Dword(uint32_t v) { return Int32Bytes(static_cast<int32_t>(v)); }

class UninstallEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { DeleteUninstallKeyOf(kGroup); }
  void TearDown() override { DeleteUninstallKeyOf(kGroup); }

  AppItem Item() const {
    AppItem item;
    item.Info.PGroup = kGroup;
    item.Info.Dest = "C:\\Apps\\Entry";
    return item;
  }

  UninstallEntryFacts Facts() const {
    UninstallEntryFacts facts;
    facts.uninstaller = "C:\\Apps\\Entry\\uninstall.exe";
    facts.installed_bytes = 5000;
    facts.install_date = "20261217";
    return facts;
  }
};

TEST_F(UninstallEntryTest, WritesEveryValueWithItsKind) {
  AppItem item = Item();
  item.Details = {"2.1.0", "Example Tools Ltd", "https://example.org/tools", "bin\\tool.exe"};
  WriteUninstallEntry(item, Facts());

  const struct {
    const char* name;
    RegistryValueKind kind;
    std::string bytes;
  } cases[] = {
      {"DisplayName", RegistryValueKind::kString, std::string(kGroup) + '\0'},
      {"UninstallString", RegistryValueKind::kString,
       std::string("\"C:\\Apps\\Entry\\uninstall.exe\"") + '\0'},
      {"QuietUninstallString", RegistryValueKind::kString,
       std::string("\"C:\\Apps\\Entry\\uninstall.exe\" /quiet") + '\0'},
      {"InstallLocation", RegistryValueKind::kString, std::string("C:\\Apps\\Entry\\") + '\0'},
      {"DisplayIcon", RegistryValueKind::kString,
       std::string("C:\\Apps\\Entry\\bin\\tool.exe") + '\0'},
      {"EstimatedSize", RegistryValueKind::kDword, Dword(5)},  // 5000 bytes: 4.9 KiB
      {"InstallDate", RegistryValueKind::kString, std::string("20261217") + '\0'},
      {"NoModify", RegistryValueKind::kDword, Dword(1)},
      {"NoRepair", RegistryValueKind::kDword, Dword(1)},
      {"DisplayVersion", RegistryValueKind::kString, std::string("2.1.0") + '\0'},
      {"Publisher", RegistryValueKind::kString, std::string("Example Tools Ltd") + '\0'},
      {"URLInfoAbout", RegistryValueKind::kString,
       std::string("https://example.org/tools") + '\0'},
  };
  for (const auto& c : cases) {
    RegistryValueKind kind = RegistryValueKind::kOther;
    EXPECT_EQ(RawValue(c.name, &kind), c.bytes) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
}

TEST_F(UninstallEntryTest, WithoutDetailsTheOptionalValuesAreAbsentAndTheIconIsTheUninstaller) {
  WriteUninstallEntry(Item(), Facts());
  for (const char* name : {"DisplayVersion", "Publisher", "URLInfoAbout"}) {
    EXPECT_EQ(RawValue(name), "<missing>") << name;
  }
  EXPECT_EQ(UninstallValue(kGroup, "DisplayIcon"), "C:\\Apps\\Entry\\uninstall.exe");
}

TEST_F(UninstallEntryTest, RewritingDropsNoValueAndReplacesTheOld) {
  AppItem item = Item();
  item.Details.Version = "1.0";
  WriteUninstallEntry(item, Facts());
  item.Details.Version = "1.1";
  UninstallEntryFacts facts = Facts();
  facts.install_date = "20270101";
  WriteUninstallEntry(item, facts);
  EXPECT_EQ(UninstallValue(kGroup, "DisplayVersion"), "1.1");
  EXPECT_EQ(UninstallValue(kGroup, "InstallDate"), "20270101");
}

TEST_F(UninstallEntryTest, DeletingTheEntryTakesEveryValue) {
  AppItem item = Item();
  item.Details = {"1", "P", "U", "I"};
  WriteUninstallEntry(item, Facts());
  DeleteUninstallEntry(kGroup, false);
  EXPECT_FALSE(UninstallKeyPresent(kGroup));
}

TEST(EstimatedSizeKiB, RoundsUpAndHoldsAtTheLargestDword) {
  const std::pair<int64_t, uint32_t> cases[] = {
      {0, 0},          {-5, 0},    {1, 1},
      {1023, 1},       {1024, 1},  {1025, 2},
      {4096 * 1024, 4096},
      {0xFFFFFFFFll * 1024, 0xFFFFFFFFu},
      {0xFFFFFFFFll * 1024 + 1, 0xFFFFFFFFu},
      {int64_t{1} << 50, 0xFFFFFFFFu},
  };
  for (const auto& [bytes, kib] : cases) EXPECT_EQ(EstimatedSizeKiB(bytes), kib) << bytes;
}

}  // namespace
