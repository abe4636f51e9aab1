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

// What a command line gives: the mode, the log, the switches, or bad usage.
struct OptionsCase {
  const char* exe;
  Params params;
  RunMode mode;
  const char* log;
  UiLevel ui = UiLevel::kFull;
  const char* app = "";
  const char* dest = "";
  const char* trace = "";
};

constexpr const char* kSetupExe = "D:\\setup\\setup.exe";
constexpr const char* kUninstallExe = "C:\\App\\uninstall.exe";

TEST(ParseRunOptions, AcceptedCommandLines) {
  const OptionsCase cases[] = {
      // Without switches, as the program always ran.
      {kSetupExe, {}, RunMode::kSetup, ""},
      {kUninstallExe, {}, RunMode::kUninstallByName, "C:\\App\\install.log"},
      {"C:\\App\\UNINSTALL.EXE", {}, RunMode::kUninstallByName, "C:\\App\\install.log"},
      {"C:\\App\\UnInstall.Exe", {}, RunMode::kUninstallByName, "C:\\App\\install.log"},
      {"uninstall.exe", {}, RunMode::kUninstallByName, "install.log"},
      {"D:\\setup\\uninstall.exe.bak", {}, RunMode::kSetup, ""},
      {"D:\\setup\\my-uninstall.exe", {}, RunMode::kSetup, ""},
      {kSetupExe, {"/uninstall", "C:\\App\\install.log"}, RunMode::kUninstallBySwitch,
       "C:\\App\\install.log"},
      {kSetupExe, {"/uninstall", "rel.log"}, RunMode::kUninstallBySwitch, "rel.log"},
      // Switch names ignore case; values keep theirs.
      {kSetupExe, {"/Uninstall", "X.log"}, RunMode::kUninstallBySwitch, "X.log"},
      {kSetupExe, {"/uninstall=C:\\A b\\install.log"}, RunMode::kUninstallBySwitch,
       "C:\\A b\\install.log"},
      // Removal without a question.
      {kSetupExe, {"/uninstall", "x.log", "/quiet"}, RunMode::kUninstallBySwitch, "x.log",
       UiLevel::kQuiet},
      {kSetupExe, {"/QUIET", "/uninstall", "x.log"}, RunMode::kUninstallBySwitch, "x.log",
       UiLevel::kQuiet},
      {kSetupExe, {"/uninstall", "x.log", "/passive", "/log=C:\\t.txt"},
       RunMode::kUninstallBySwitch, "x.log", UiLevel::kPassive, "", "", "C:\\t.txt"},
      {kUninstallExe, {"/quiet"}, RunMode::kUninstallByName, "C:\\App\\install.log",
       UiLevel::kQuiet},
      {kUninstallExe, {"/passive", "/norestart", "/log", "C:\\t.txt"}, RunMode::kUninstallByName,
       "C:\\App\\install.log", UiLevel::kPassive, "", "", "C:\\t.txt"},
      // Setup with its values, after "=" or as the next parameter.
      {kSetupExe, {"/quiet", "/app=demo viewer", "/dir=C:\\Tools"}, RunMode::kSetup, "",
       UiLevel::kQuiet, "demo viewer", "C:\\Tools"},
      {kSetupExe, {"/Passive", "/APP", "demo viewer", "/Dir", "C:\\My Apps\\x", "/log", "t.txt"},
       RunMode::kSetup, "", UiLevel::kPassive, "demo viewer", "C:\\My Apps\\x", "t.txt"},
      {kSetupExe, {"/dir=D:\\a=b"}, RunMode::kSetup, "", UiLevel::kFull, "", "D:\\a=b"},
      {kSetupExe, {"/app=sampletools"}, RunMode::kSetup, "", UiLevel::kFull, "sampletools"},
      {kSetupExe, {"/norestart"}, RunMode::kSetup, ""},
  };
  for (const OptionsCase& c : cases) {
    std::string line = c.exe;
    for (const std::string& p : c.params) line += " [" + p + "]";
    SCOPED_TRACE(line);
    RunOptions options = ParseRunOptions(c.exe, c.params);
    EXPECT_EQ(options.usage_error, "");
    EXPECT_FALSE(options.help);
    EXPECT_EQ(options.mode, c.mode);
    EXPECT_EQ(options.log_path, c.log);
    EXPECT_EQ(options.ui, c.ui);
    EXPECT_EQ(options.app, c.app);
    EXPECT_EQ(options.dest, c.dest);
    EXPECT_EQ(options.trace_path, c.trace);
  }
}

TEST(ParseRunOptions, RefusedCommandLines) {
  const std::pair<Params, const char*> setup_cases[] = {
      {{"/foo"}, "Unknown switch \"/foo\""},
      {{"/quiet", "/s"}, "Unknown switch \"/s\""},
      {{"-uninstall", "x.log"}, "Unexpected parameter \"-uninstall\""},
      {{"stray"}, "Unexpected parameter \"stray\""},
      // Unquoted blanks split a value; the rest must not be dropped silently.
      {{"/dir=C:\\My", "Apps"}, "Unexpected parameter \"Apps\""},
      {{"/uninstall"}, "/uninstall needs a value"},
      {{"/uninstall", "a", "b"}, "Unexpected parameter \"b\""},
      {{"/uninstall", "/quiet"}, "/uninstall needs a value"},
      {{"/dir"}, "/dir needs a value"},
      {{"/dir="}, "/dir needs a value"},
      {{"/log", "/quiet"}, "/log needs a value"},
      {{"/app=a", "/app=b"}, "/app is given twice"},
      {{"/quiet", "/quiet"}, "/quiet and /passive exclude each other"},
      {{"/quiet", "/passive"}, "/quiet and /passive exclude each other"},
      {{"/quiet=yes"}, "/quiet takes no value"},
      {{"/norestart", "/norestart"}, "/norestart is given twice"},
      {{"/uninstall", "x.log", "/dir=C:\\X"}, "/app and /dir apply to setup only, not to a removal"},
      {{"/app=a", "/uninstall", "x.log"}, "/app and /dir apply to setup only, not to a removal"},
  };
  for (const auto& [params, problem] : setup_cases) {
    RunOptions options = ParseRunOptions(kSetupExe, params);
    EXPECT_EQ(options.usage_error, problem) << params[0];
    EXPECT_FALSE(options.help);
  }
  const std::pair<Params, const char*> uninstaller_cases[] = {
      {{"/uninstall", "D:\\other.log"},
       "uninstall.exe takes no /uninstall: it removes the installation beside it"},
      {{"/dir=C:\\X"}, "/app and /dir apply to setup only, not to a removal"},
      {{"/quiet", "extra"}, "Unexpected parameter \"extra\""},
  };
  for (const auto& [params, problem] : uninstaller_cases) {
    EXPECT_EQ(ParseRunOptions(kUninstallExe, params).usage_error, problem) << params[0];
  }
}

TEST(ParseRunOptions, HelpWinsWherePresent) {
  const Params cases[] = {{"/?"}, {"/help"}, {"/HELP"}, {"/quiet", "/?"}, {"/foo", "/?"},
                          {"/?", "/dir"}};
  for (const Params& params : cases) {
    EXPECT_TRUE(ParseRunOptions(kSetupExe, params).help) << params[0];
  }
  EXPECT_TRUE(ParseRunOptions(kUninstallExe, {"/?"}).help);
  EXPECT_FALSE(ParseRunOptions(kSetupExe, {"/dir", "/?x"}).help);
}

TEST(UsageText, NamesEverySwitchAndStatus) {
  const std::string text = UsageText();
  for (const char* part : {"/quiet", "/passive", "/app=NAME", "/dir=PATH", "/log=FILE",
                           "/uninstall LOG", "/norestart", "/?", "/help", "1602", "1603",
                           "1639"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

}  // namespace
