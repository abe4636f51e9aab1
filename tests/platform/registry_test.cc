#include "platform/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/errors.h"

namespace {

const char* kPath[] = {"Software", "SetupTests", "RegistryTest"};

void OpenPath(Registry& reg, bool create) {
  for (const char* name : kPath) ASSERT_TRUE(reg.OpenKey(name, create)) << name;
}

TEST(Registry, WriteReadAndDeleteAKeyTree) {
  {
    Registry reg(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
    OpenPath(reg, true);
    ASSERT_TRUE(reg.OpenKey("Child", true));
    reg.WriteString("DisplayName", "Demo");
  }
  {
    Registry reg(RegistryRoot::kCurrentUser, RegistryAccess::kRead);
    OpenPath(reg, false);
    ASSERT_TRUE(reg.OpenKey("child", false));  // names ignore case
    RegistryValue value;
    ASSERT_TRUE(reg.ReadValue("displayname", &value));
    EXPECT_EQ(value.kind, RegistryValueKind::kString);
    EXPECT_EQ(std::string(value.data.c_str()), "Demo");
    EXPECT_FALSE(reg.ReadValue("absent", &value));
  }
  {
    Registry reg(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
    ASSERT_TRUE(reg.OpenKey("Software", false));
    ASSERT_TRUE(reg.OpenKey("SetupTests", false));
    EXPECT_TRUE(reg.DeleteKey("RegistryTest"));
  }
  Registry reg(RegistryRoot::kCurrentUser, RegistryAccess::kRead);
  ASSERT_TRUE(reg.OpenKey("Software", false));
  ASSERT_TRUE(reg.OpenKey("SetupTests", false));
  EXPECT_FALSE(reg.OpenKey("RegistryTest", false));
}

TEST(Registry, DwordValuesAreFourLittleEndianBytes) {
  {
    Registry reg(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
    OpenPath(reg, true);
    reg.WriteInteger("EstimatedSize", 0x01020304u);
    reg.WriteInteger("NoModify", 1);
    reg.WriteInteger("Largest", 0xFFFFFFFFu);
  }
  Registry reg(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
  OpenPath(reg, false);
  const std::pair<const char*, std::string> cases[] = {
      {"EstimatedSize", std::string("\x04\x03\x02\x01", 4)},
      {"NoModify", std::string("\x01\0\0\0", 4)},
      {"Largest", std::string("\xFF\xFF\xFF\xFF", 4)},
  };
  for (const auto& [name, bytes] : cases) {
    RegistryValue value;
    ASSERT_TRUE(reg.ReadValue(name, &value)) << name;
    EXPECT_EQ(value.kind, RegistryValueKind::kDword) << name;
    EXPECT_EQ(value.data, bytes) << name;
  }
  reg.CloseKey();
  Registry parent(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
  ASSERT_TRUE(parent.OpenKey("Software", false));
  ASSERT_TRUE(parent.OpenKey("SetupTests", false));
  parent.DeleteKey("RegistryTest");
}

TEST(Registry, ReadAccessNeverCreatesAndWritesFailWithTheValueName) {
  Registry reg(RegistryRoot::kCurrentUser, RegistryAccess::kRead);
  EXPECT_FALSE(reg.OpenKey("NoSuchKeyForSetupTests", true));
  try {
    reg.WriteString("DisplayName", "x");
    FAIL() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'DisplayName'");
  }
  try {
    reg.WriteInteger("EstimatedSize", 1);
    FAIL() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'EstimatedSize'");
  }
}

}  // namespace

namespace {

// Values of any type go back exactly as read: listed by their own spelling,
// rewritten with type and bytes, deleted one by one.
TEST(Registry, ValuesListWriteBackAndDeleteWithTheirTypes) {
  Registry reg(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
  OpenPath(reg, true);
  const std::pair<std::string, RegistryValue> values[] = {
      {"DisplayName", {RegistryValueKind::kString, std::string("Demo\0", 5), kRegSz}},
      {"EstimatedSize", {RegistryValueKind::kOther, std::string("\x10\x27\0\0", 4), 4}},
      {"Blob", {RegistryValueKind::kOther, std::string("\0\xff", 2), 3}},
      {"Empty", {RegistryValueKind::kOther, std::string(), 3}},
  };
  for (const auto& [name, value] : values) reg.WriteValue(name, value);
  std::vector<std::string> names;
  ASSERT_TRUE(reg.ListValues(&names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Blob", "DisplayName", "Empty", "EstimatedSize"}));
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(name);
    RegistryValue read;
    ASSERT_TRUE(reg.ReadValue(name, &read));
    EXPECT_EQ(read.type, value.type);
    EXPECT_EQ(read.data, value.data);
  }
  EXPECT_TRUE(reg.DeleteValue("blob"));
  EXPECT_FALSE(reg.DeleteValue("Blob"));
  RegistryValue gone;
  EXPECT_FALSE(reg.ReadValue("Blob", &gone));
  reg.CloseKey();
  Registry parent(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
  ASSERT_TRUE(parent.OpenKey("Software", false));
  ASSERT_TRUE(parent.OpenKey("SetupTests", false));
  EXPECT_TRUE(parent.DeleteKey("RegistryTest"));
}

}  // namespace
