#include "app/run_mode.h"

#include <gtest/gtest.h>

namespace {

using Params = std::vector<std::string>;

TEST(SplitParameters, Table) {
  const std::pair<std::string, Params> cases[] = {
      {"", {}},
      {"   ", {}},
      {"/uninstall C:\\x\\install.log", {"/uninstall", "C:\\x\\install.log"}},
      {"/uninstall \"C:\\My Apps\\install.log\"", {"/uninstall", "C:\\My Apps\\install.log"}},
      {"/uninstall C:\\My Apps\\install.log", {"/uninstall", "C:\\My", "Apps\\install.log"}},
      {"a\tb\x01" "c", {"a", "b", "c"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"unclosed quote", {"unclosed quote"}},
      {"  lead  trail  ", {"lead", "trail"}},
  };
  for (const auto& [line, params] : cases) EXPECT_EQ(SplitParameters(line), params) << line;
}

struct ModeCase {
  const char* exe;
  Params params;
  RunMode mode;
  const char* log;
};

TEST(DecideRunMode, Table) {
  const ModeCase cases[] = {
      {"C:\\App\\uninstall.exe", {}, RunMode::kUninstallByName, "C:\\App\\install.log"},
      {"C:\\App\\UNINSTALL.EXE", {}, RunMode::kUninstallByName, "C:\\App\\install.log"},
      {"C:\\App\\UnInstall.Exe", {}, RunMode::kUninstallByName, "C:\\App\\install.log"},
      // By name wins over the switch; the parameters are ignored.
      {"C:\\App\\uninstall.exe", {"/uninstall", "D:\\other.log"}, RunMode::kUninstallByName,
       "C:\\App\\install.log"},
      {"D:\\setup\\setup.exe", {"/uninstall", "C:\\App\\install.log"}, RunMode::kUninstallBySwitch,
       "C:\\App\\install.log"},
      {"D:\\setup\\setup.exe", {"/uninstall", "rel.log"}, RunMode::kUninstallBySwitch, "rel.log"},
      {"D:\\setup\\setup.exe", {}, RunMode::kSetup, ""},
      {"D:\\setup\\setup.exe", {"/Uninstall", "x.log"}, RunMode::kSetup, ""},
      {"D:\\setup\\setup.exe", {"-uninstall", "x.log"}, RunMode::kSetup, ""},
      {"D:\\setup\\setup.exe", {"/uninstall"}, RunMode::kSetup, ""},
      {"D:\\setup\\setup.exe", {"/uninstall", "a", "b"}, RunMode::kSetup, ""},
      {"D:\\setup\\uninstall.exe.bak", {}, RunMode::kSetup, ""},
      {"D:\\setup\\my-uninstall.exe", {}, RunMode::kSetup, ""},
      {"uninstall.exe", {}, RunMode::kUninstallByName, "install.log"},
  };
  for (const ModeCase& c : cases) {
    RunDecision decision = DecideRunMode(c.exe, c.params);
    EXPECT_EQ(decision.mode, c.mode) << c.exe;
    EXPECT_EQ(decision.log_path, c.log) << c.exe;
  }
}

}  // namespace
