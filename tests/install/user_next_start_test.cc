#include "install/user_next_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/names.h"
#include "platform/registry.h"
#include "sys/path_utils.h"
#include "test_dir.h"
#include "test_paths.h"

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;  // name, command

void OpenRunOnce(Registry& registry, bool create) {
  for (const char* name : {"Software", "Microsoft", "Windows", "CurrentVersion", "RunOnce"}) {
    registry.OpenKey(name, create);
  }
}

void WriteRunOnce(const std::string& name, const std::string& command) {
  Registry registry(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
  OpenRunOnce(registry, true);
  registry.WriteString(name, command);
}

Values RunOnceValues() {
  Registry registry(RegistryRoot::kCurrentUser, RegistryAccess::kRead);
  OpenRunOnce(registry, false);
  std::vector<std::string> names;
  Values values;
  if (!registry.ListValues(&names)) return values;
  for (const std::string& name : names) {
    RegistryValue value;
    registry.ReadValue(name, &value);
    values.emplace_back(name, value.data.substr(0, value.data.find('\0')));
  }
  return values;
}

void ClearRunOnce() {
  Registry registry(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
  OpenRunOnce(registry, true);
  std::vector<std::string> names;
  registry.ListValues(&names);
  for (const std::string& name : names) registry.DeleteValue(name);
}

class UserNextStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearRunOnce();
    file_ = dir_.Write("app\\held.exe", "x");
    folder_ = WithoutTrailingSeparators(InDir(dir_, "app"));
  }
  void TearDown() override { ClearRunOnce(); }

  TestDir dir_;
  std::string file_, folder_;
};

// A file is deleted, a folder only removed (del on a folder would delete
// what it holds), in the order asked, after what another run left there;
// other programs' values stay as they are.
TEST_F(UserNextStartTest, EachRequestIsOneNumberedCommandInItsOrder) {
  WriteRunOnce("Setup next start 000041", "cmd.exe /c rmdir \"C:\\x\"");
  WriteRunOnce("Other program", "other.exe /once");
  NextStart& next = UserNextStart();
  ASSERT_TRUE(next.Delete(file_));
  ASSERT_TRUE(next.Delete(folder_));
  ASSERT_TRUE(next.Replace(file_ + ".new", file_));
  Values values = RunOnceValues();
  std::sort(values.begin(), values.end());
  EXPECT_EQ(
      values,
      (Values{
          {"Other program", "other.exe /once"},
          {"Setup next start 000041", "cmd.exe /c rmdir \"C:\\x\""},
          {"Setup next start 000042", "cmd.exe /c del /f /q \"" + file_ + "\""},
          {"Setup next start 000043", "cmd.exe /c rmdir \"" + folder_ + "\""},
          {"Setup next start 000044", "cmd.exe /c move /y \"" + file_ + ".new\" \"" + file_ + "\""},
      }));
}

// The command interpreter expands %NAME% even inside quotes: such a path
// is not handed over, and the caller hears so.
TEST_F(UserNextStartTest, APathTheInterpreterWouldExpandIsRefused) {
  const std::string odd = dir_.Write("100%PATH%\\a.txt", "x");
  EXPECT_FALSE(UserNextStart().Delete(odd));
  EXPECT_FALSE(UserNextStart().Replace(file_, odd));
  EXPECT_TRUE(RunOnceValues().empty());
}

// An installation that writes the paths again takes back their deletions
// (any letter case), and only those: a replacement and other folders'
// deletions stay.
TEST_F(UserNextStartTest, CancellingTakesBackOnlyTheDeletionsNamed) {
  const std::string other = dir_.Write("other\\keep.txt", "x");
  NextStart& next = UserNextStart();
  ASSERT_TRUE(next.Delete(file_));
  ASSERT_TRUE(next.Delete(other));
  ASSERT_TRUE(next.Replace(file_ + ".new", file_));
  ASSERT_TRUE(next.Delete(folder_));
  std::string upper = file_;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  next.Cancel({upper});
  Values values = RunOnceValues();
  ASSERT_EQ(values.size(), 3u);
  for (const auto& [name, command] : values) {
    EXPECT_EQ(command.find("del /f /q \"" + file_ + "\""), std::string::npos) << command;
  }
  next.CancelBelow(folder_);
  values = RunOnceValues();
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].second, "cmd.exe /c del /f /q \"" + other + "\"");
  EXPECT_NE(values[1].second.find("move /y"), std::string::npos);
}

}  // namespace
