#include "app/run_mode.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Params = std::vector<std::string>;

// Blanks are the codes 1 to 32; double quotes group and are dropped, also in
// the middle of a word; a backslash is an ordinary character.
TEST(SplitParameters, Table) {
  const std::pair<std::string, Params> cases[] = {
      {"", {}},
      {"   ", {}},
      {"/uninstall C:\\x\\install.log", {"/uninstall", "C:\\x\\install.log"}},
      {"/uninstall \"C:\\My Apps\\install.log\"", {"/uninstall", "C:\\My Apps\\install.log"}},
      {"/uninstall C:\\My Apps\\install.log", {"/uninstall", "C:\\My", "Apps\\install.log"}},
      {"a\tb\x01" "c", {"a", "b", "c"}},
      {"a\nb\rc\x1f" "d e", {"a", "b", "c", "d", "e"}},
      // Code 127 and the bytes above it are no blanks.
      {"a\x7f" "b \xa0x", {"a\x7f" "b", "\xa0x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"/dir=\"C:\\My Apps\"", {"/dir=C:\\My Apps"}},
      {"\"/dir=C:\\My Apps\"", {"/dir=C:\\My Apps"}},
      {"\"unclosed quote", {"unclosed quote"}},
      {"a \"b  c", {"a", "b  c"}},
      {"  lead  trail  ", {"lead", "trail"}},
      // An empty quoted word is a parameter, and it is empty.
      {"\"\"", {""}},
      {"/uninstall \"\"", {"/uninstall", ""}},
      {"a \"\" b", {"a", "", "b"}},
      {"a\"\"b", {"ab"}},
      {"\"\"\"\"", {""}},
      // Backslashes stay; a quote after one still groups.
      {"\"/dir=C:\\App\\\"", {"/dir=C:\\App\\"}},
      {"\"/dir=C:\\App\\\\\"", {"/dir=C:\\App\\\\"}},
      {"a\\\"b c\"", {"a\\b c"}},
      {"\\\\server\\share \\\\", {"\\\\server\\share", "\\\\"}},
  };
  for (const auto& [line, params] : cases) EXPECT_EQ(SplitParameters(line), params) << line;
}

// What a command line gives: the mode, the log, the switches, the words
// ignored.
struct OptionsCase {
  const char* exe;
  Params params;
  RunMode mode;
  const char* log;
  UiLevel ui = UiLevel::kFull;
  const char* app = "";
  const char* dest = "";
  const char* trace = "";
  Params ignored = {};
};

constexpr const char* kSetupExe = "D:\\setup\\setup.exe";
constexpr const char* kUninstallExe = "C:\\App\\uninstall.exe";
constexpr const char* kBesideUninstaller = "C:\\App\\install.log";

TEST(ParseRunOptions, AcceptedCommandLines) {
  const OptionsCase cases[] = {
      // Without switches, the three run modes in their order.
      {kSetupExe, {}, RunMode::kSetup, ""},
      {kUninstallExe, {}, RunMode::kUninstallByName, kBesideUninstaller},
      {"C:\\App\\UNINSTALL.EXE", {}, RunMode::kUninstallByName, kBesideUninstaller},
      {"C:\\App\\UnInstall.Exe", {}, RunMode::kUninstallByName, kBesideUninstaller},
      {"uninstall.exe", {}, RunMode::kUninstallByName, "install.log"},
      {"D:\\setup\\uninstall.exe.bak", {}, RunMode::kSetup, ""},
      {"D:\\setup\\my-uninstall.exe", {}, RunMode::kSetup, ""},
      {kSetupExe, {"/uninstall", "C:\\App\\install.log"}, RunMode::kUninstallBySwitch,
       "C:\\App\\install.log"},
      {kSetupExe, {"/uninstall", "rel.log"}, RunMode::kUninstallBySwitch, "rel.log"},
      {kSetupExe, {"/uninstall", "C:\\My Apps\\install.log"}, RunMode::kUninstallBySwitch,
       "C:\\My Apps\\install.log"},
      // The log is taken unchanged, also when it begins with '/'.
      {kSetupExe, {"/uninstall", "//server/share/install.log"}, RunMode::kUninstallBySwitch,
       "//server/share/install.log"},
      {kSetupExe, {"/uninstall", "/install.log"}, RunMode::kUninstallBySwitch, "/install.log"},
      {kSetupExe, {"/uninstall", ""}, RunMode::kUninstallBySwitch, ""},
      // uninstall.exe by name ignores every other word, "/uninstall" too.
      {kUninstallExe, {"/uninstall", "D:\\other.log"}, RunMode::kUninstallByName,
       kBesideUninstaller, UiLevel::kFull, "", "", "", {"/uninstall", "D:\\other.log"}},
      {kUninstallExe, {"extra"}, RunMode::kUninstallByName, kBesideUninstaller, UiLevel::kFull,
       "", "", "", {"extra"}},
      {kUninstallExe, {"/quiet", "extra"}, RunMode::kUninstallByName, kBesideUninstaller,
       UiLevel::kQuiet, "", "", "", {"extra"}},
      // The switch alone, with more words, in another case or with a hyphen:
      // setup, the words ignored.
      {kSetupExe, {"/uninstall"}, RunMode::kSetup, "", UiLevel::kFull, "", "", "", {"/uninstall"}},
      {kSetupExe, {"/uninstall", "a", "b"}, RunMode::kSetup, "", UiLevel::kFull, "", "", "",
       {"/uninstall", "a", "b"}},
      // An unquoted log path with a blank is two words.
      {kSetupExe, SplitParameters("/uninstall C:\\My Apps\\install.log"), RunMode::kSetup, "",
       UiLevel::kFull, "", "", "", {"/uninstall", "C:\\My", "Apps\\install.log"}},
      {kSetupExe, {"/Uninstall", "X.log"}, RunMode::kSetup, "", UiLevel::kFull, "", "", "",
       {"/Uninstall", "X.log"}},
      {kSetupExe, {"/UNINSTALL", "X.log"}, RunMode::kSetup, "", UiLevel::kFull, "", "", "",
       {"/UNINSTALL", "X.log"}},
      {kSetupExe, {"-uninstall", "x.log"}, RunMode::kSetup, "", UiLevel::kFull, "", "", "",
       {"-uninstall", "x.log"}},
      {kSetupExe, {"/uninstall=x.log"}, RunMode::kSetup, "", UiLevel::kFull, "", "", "",
       {"/uninstall=x.log"}},
      {kSetupExe, {"x.log", "/uninstall"}, RunMode::kSetup, "", UiLevel::kFull, "", "", "",
       {"x.log", "/uninstall"}},
      // Words that are no switch of ours: ignored.
      {kSetupExe, {"foo"}, RunMode::kSetup, "", UiLevel::kFull, "", "", "", {"foo"}},
      {kSetupExe, {"/foo"}, RunMode::kSetup, "", UiLevel::kFull, "", "", "", {"/foo"}},
      {kSetupExe, {"/quiet", "/bogus", "/log=F"}, RunMode::kSetup, "", UiLevel::kQuiet, "", "",
       "F", {"/bogus"}},
      {kSetupExe, {"/dir=C:\\My", "Apps"}, RunMode::kSetup, "", UiLevel::kFull, "", "C:\\My", "",
       {"Apps"}},
      // The switches come out first, wherever they stand.
      {kSetupExe, {"/uninstall", "x.log", "/quiet"}, RunMode::kUninstallBySwitch, "x.log",
       UiLevel::kQuiet},
      {kSetupExe, {"/QUIET", "/uninstall", "x.log"}, RunMode::kUninstallBySwitch, "x.log",
       UiLevel::kQuiet},
      {kSetupExe, {"/uninstall", "/log=C:\\t.txt", "x.log", "/passive"},
       RunMode::kUninstallBySwitch, "x.log", UiLevel::kPassive, "", "", "C:\\t.txt"},
      {kSetupExe, {"/uninstall", "/quiet"}, RunMode::kSetup, "", UiLevel::kQuiet, "", "", "",
       {"/uninstall"}},
      {kUninstallExe, {"/quiet"}, RunMode::kUninstallByName, kBesideUninstaller, UiLevel::kQuiet},
      {kUninstallExe, {"/passive", "/norestart", "/log", "C:\\t.txt"}, RunMode::kUninstallByName,
       kBesideUninstaller, UiLevel::kPassive, "", "", "C:\\t.txt"},
      // Setup with its values, after "=" or as the next parameter.
      {kSetupExe, {"/quiet", "/app=demo viewer", "/dir=C:\\Tools"}, RunMode::kSetup, "",
       UiLevel::kQuiet, "demo viewer", "C:\\Tools"},
      {kSetupExe, {"/Passive", "/APP", "demo viewer", "/Dir", "C:\\My Apps\\x", "/log", "t.txt"},
       RunMode::kSetup, "", UiLevel::kPassive, "demo viewer", "C:\\My Apps\\x", "t.txt"},
      {kSetupExe, {"/dir=D:\\a=b"}, RunMode::kSetup, "", UiLevel::kFull, "", "D:\\a=b"},
      {kSetupExe, {"/app=sampletools"}, RunMode::kSetup, "", UiLevel::kFull, "sampletools"},
      {kSetupExe, {"/norestart"}, RunMode::kSetup, ""},
      // Trailing separators name the same folder; a root keeps its own.
      {kSetupExe, {"/dir=C:\\App\\"}, RunMode::kSetup, "", UiLevel::kFull, "", "C:\\App"},
      {kSetupExe, {"/dir=C:\\App\\\\"}, RunMode::kSetup, "", UiLevel::kFull, "", "C:\\App"},
      {kSetupExe, {"/dir", "C:\\App/"}, RunMode::kSetup, "", UiLevel::kFull, "", "C:\\App"},
      {kSetupExe, {"/dir=C:\\"}, RunMode::kSetup, "", UiLevel::kFull, "", "C:\\"},
      {kSetupExe, {"/dir=C:\\\\"}, RunMode::kSetup, "", UiLevel::kFull, "", "C:\\"},
      {kSetupExe, {"/dir=\\\\server\\share\\"}, RunMode::kSetup, "", UiLevel::kFull, "",
       "\\\\server\\share"},
      {kSetupExe, {"/dir=\\"}, RunMode::kSetup, "", UiLevel::kFull, "", "\\"},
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
    EXPECT_EQ(options.ignored, c.ignored);
  }
}

// Only the switches' own faults are bad usage; /log is read whatever fault
// comes before it, so that the trace can say what was wrong.
TEST(ParseRunOptions, RefusedCommandLines) {
  const struct {
    const char* exe;
    Params params;
    const char* problem;
    const char* trace;
  } cases[] = {
      {kSetupExe, {"/dir"}, "/dir needs a value", ""},
      {kSetupExe, {"/dir="}, "/dir needs a value", ""},
      {kSetupExe, {"/dir", ""}, "/dir needs a value", ""},
      {kSetupExe, {"/app", "/quiet"}, "/app needs a value", ""},
      {kSetupExe, {"/log", "/quiet"}, "/log needs a value", ""},
      {kSetupExe, {"/app=a", "/app=b"}, "/app is given twice", ""},
      {kSetupExe, {"/log=a", "/log", "b"}, "/log is given twice", "a"},
      {kSetupExe, {"/quiet", "/quiet"}, "/quiet is given twice", ""},
      {kSetupExe, {"/passive", "/PASSIVE"}, "/passive is given twice", ""},
      {kSetupExe, {"/quiet", "/passive"}, "/quiet and /passive exclude each other", ""},
      {kSetupExe, {"/passive", "/quiet"}, "/quiet and /passive exclude each other", ""},
      {kSetupExe, {"/quiet=yes"}, "/quiet takes no value", ""},
      {kSetupExe, {"/norestart=1"}, "/norestart takes no value", ""},
      {kSetupExe, {"/norestart", "/norestart"}, "/norestart is given twice", ""},
      {kSetupExe, {"/uninstall", "x.log", "/dir=C:\\X"},
       "/app and /dir apply to setup only, not to a removal", ""},
      {kSetupExe, {"/app=a", "/uninstall", "x.log"},
       "/app and /dir apply to setup only, not to a removal", ""},
      {kUninstallExe, {"/dir=C:\\X"}, "/app and /dir apply to setup only, not to a removal", ""},
      {kUninstallExe, {"/quiet", "/passive"}, "/quiet and /passive exclude each other", ""},
      {kSetupExe, {"/allowdowngrade=yes"}, "/allowdowngrade takes no value", ""},
      {kSetupExe, {"/AllowDowngrade", "/allowdowngrade"}, "/allowdowngrade is given twice", ""},
      {kUninstallExe, {"/quiet", "/allowdowngrade"},
       "/allowdowngrade applies to setup only, not to a removal", ""},
      {kSetupExe, {"/uninstall", "x.log", "/allowdowngrade"},
       "/allowdowngrade applies to setup only, not to a removal", ""},
      // The first fault is named; a /log after it is still read.
      {kSetupExe, {"/quiet", "/quiet", "/log=C:\\t.txt"}, "/quiet is given twice", "C:\\t.txt"},
      {kSetupExe, {"/dir", "/log", "t.txt", "/dir=x"}, "/dir needs a value", "t.txt"},
  };
  for (const auto& c : cases) {
    std::string line = c.exe;
    for (const std::string& p : c.params) line += " [" + p + "]";
    RunOptions options = ParseRunOptions(c.exe, c.params);
    EXPECT_EQ(options.usage_error, c.problem) << line;
    EXPECT_EQ(options.trace_path, c.trace) << line;
    EXPECT_FALSE(options.help) << line;
  }
}

// /allowdowngrade is a switch of its own: taken out wherever it stands,
// changing nothing else of the command line.
TEST(ParseRunOptions, AllowDowngradeIsTakenOutAlone) {
  const struct {
    Params params;
    bool allowed;
    RunMode mode;
    UiLevel ui;
    Params ignored;
  } cases[] = {
      {{}, false, RunMode::kSetup, UiLevel::kFull, {}},
      {{"/allowdowngrade"}, true, RunMode::kSetup, UiLevel::kFull, {}},
      {{"/quiet", "/ALLOWDOWNGRADE", "/log=t.txt"}, true, RunMode::kSetup, UiLevel::kQuiet, {}},
      {{"/passive", "/allowdowngrade", "word"}, true, RunMode::kSetup, UiLevel::kPassive,
       {"word"}},
      // Not a prefix match, and not a removal's log.
      {{"/allowdowngrades"}, false, RunMode::kSetup, UiLevel::kFull, {"/allowdowngrades"}},
      {{"-allowdowngrade"}, false, RunMode::kSetup, UiLevel::kFull, {"-allowdowngrade"}},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& p : c.params) line += " [" + p + "]";
    SCOPED_TRACE(line);
    const RunOptions options = ParseRunOptions(kSetupExe, c.params);
    EXPECT_EQ(options.usage_error, "");
    EXPECT_EQ(options.allow_downgrade, c.allowed);
    EXPECT_EQ(options.mode, c.mode);
    EXPECT_EQ(options.ui, c.ui);
    EXPECT_EQ(options.ignored, c.ignored);
  }
}

TEST(IgnoredWordsLine, NamesEachWordInQuotes) {
  EXPECT_EQ(IgnoredWordsLine({}), "");
  EXPECT_EQ(IgnoredWordsLine({"/bogus"}), "Ignored: \"/bogus\"");
  EXPECT_EQ(IgnoredWordsLine({"/uninstall", "C:\\My Apps\\install.log", ""}),
            "Ignored: \"/uninstall\", \"C:\\My Apps\\install.log\", \"\"");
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
                           "/uninstall LOG", "/norestart", "/allowdowngrade", "/?", "/help",
                           "3010", "1602", "1603", "1638", "1639"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

// A message box breaks a line too long for it wherever it likes and shows
// tabs as nothing, so the text brings its own short, whole lines: each
// switch starts one, and its explanation goes on in indented ones.
TEST(UsageText, ComesInWholeLinesForAMessageBox) {
  const std::string text = UsageText();
  EXPECT_EQ(text.find('\t'), std::string::npos);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 45u) << line;
  }
  for (const char* entry : {"/quiet: ", "/passive: ", "/app=NAME: ", "/dir=PATH: ", "/log=FILE: ",
                            "/uninstall LOG: ", "/norestart: ", "/? or /help: "}) {
    EXPECT_NE(text.find(std::string("\n") + entry), std::string::npos) << entry;
  }
  // It speaks to whoever installs, who never sees the medium's files.
  for (const char* inside : {"setup.ini", "[general]"}) {
    EXPECT_EQ(text.find(inside), std::string::npos) << inside;
  }
}

}  // namespace
