/*
 * Tests loading .ini files, one per application, into the slots of an AppList. Each test hands
 * LoadAppList names without their extension plus a folder, usually a fresh TestDir it has filled,
 * and then checks the slots by index, which follows the order of the names. Some tests put marker
 * values into slots first, so that a slot left alone can be told from one that was cleared or
 * overwritten. Several error tests also check what the list holds after the throw, which pins the
 * order of loading: within a slot, [data] comes before the links.
 */
#include "config/app_list.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "test_dir.h"

namespace {

TEST(LoadAppList, ReadsEveryApplication) {
  TestDir dir;
  // Upper-case DATA and ARC here and lower case in beta.ini must fill the same fields, so section
  // and key names match without regard to case.
  dir.Write("alpha.ini",
            "[DATA]\nARC=alpha.pkg\ndest=C:\\Alpha\npgroup=Sample Tools\n"
            "[links]\ncount=2\ndata1=bin\\a.exe\nname1=Alpha\ndata2=readme.txt\nname2=Docs\\Read me\n");
  dir.Write("sub/beta.ini", "[data]\narc=beta.pkg\n[links]\ncount=3\ndata1=b.exe\nname1=Beta\n");
  AppList apps;
  // The name uses a backslash although the file was written as sub/beta.ini. "missing" has no file
  // at all, yet it takes a slot and is counted.
  LoadAppList({"alpha", "sub\\beta", "missing"}, apps, dir.path());
  ASSERT_EQ(apps.Count, 3);

  const AppItem& alpha = apps.Items[0];
  EXPECT_EQ(alpha.Info.Arc, "alpha.pkg");
  EXPECT_EQ(alpha.Info.Dest, "C:\\Alpha");
  EXPECT_EQ(alpha.Info.PGroup, "Sample Tools");
  EXPECT_EQ(alpha.LinkCount, 2);
  EXPECT_EQ(alpha.LinkTargets, (StringList{"bin\\a.exe", "readme.txt"}));
  EXPECT_EQ(alpha.LinkNames, (StringList{"Alpha", "Docs\\Read me"}));

  // Keys missing beyond the first link read as "error".
  const AppItem& beta = apps.Items[1];
  EXPECT_EQ(beta.Info.Dest, "error");
  // The lists are sized by count=3, not by the keys found: only data1 exists, so entries 2 and 3
  // are filled with "error".
  EXPECT_EQ(beta.LinkTargets, (StringList{"b.exe", "error", "error"}));
  EXPECT_EQ(beta.LinkNames, (StringList{"Beta", "error", "error"}));

  const AppItem& missing = apps.Items[2];
  EXPECT_EQ(missing.Info.Arc, "error");
  EXPECT_EQ(missing.Info.PGroup, "error");
  EXPECT_EQ(missing.LinkCount, 0);
  EXPECT_TRUE(missing.LinkTargets.empty());
}

TEST(LoadAppList, CountsAsRead) {
  // The count takes signs and hex prefixes. A negative one is stored as read, so -2 stays in
  // LinkCount while the lists stay empty.
  const std::pair<const char*, int32_t> cases[] = {
      {"count=-2", -2}, {"count=0x2", 2}, {"count=$2", 2}, {"count=+1", 1}, {"count=02", 2}};
  for (const auto& [line, count] : cases) {
    TestDir dir;
    dir.Write("a.ini", std::string("[links]\n") + line + "\ndata1=t\nname1=n\n");
    AppList apps;
    LoadAppList({"a"}, apps, dir.path());
    EXPECT_EQ(apps.Items[0].LinkCount, count) << line;
    // The negative case is mapped to 0 before it can reach the cast, because -2 as a size_t would
    // be a huge number.
    EXPECT_EQ(apps.Items[0].LinkTargets.size(), static_cast<size_t>(count < 0 ? 0 : count)) << line;
  }
}

TEST(LoadAppList, FailedLoadLeavesTheDocumentedState) {
  TestDir dir;
  dir.Write("good.ini", "[data]\narc=good.pkg\n[links]\ncount=1\ndata1=g\nname1=G\n");
  dir.Write("bad.ini", "[data]\narc=bad.pkg\ndest=D\npgroup=P\n[links]\ncount=ten\n");
  AppList apps;
  // Slots 1 and 2 get markers: "old" shows that the failing slot's link lists are not cleared,
  // "untouched" that names after the failing one are not reached.
  apps.Items[1].LinkTargets = {"old"};
  apps.Items[2].Info.Arc = "untouched";
  try {
    LoadAppList({"good", "bad", "later"}, apps, dir.path());
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'ten' is not a valid integer value");
  }
  // Count covers all three names even though the second one failed, so after a throw it does not
  // tell how many slots were loaded.
  EXPECT_EQ(apps.Count, 3);
  EXPECT_EQ(apps.Items[0].LinkTargets, (StringList{"g"}));
  EXPECT_EQ(apps.Items[1].Info.Arc, "bad.pkg");
  EXPECT_EQ(apps.Items[1].Info.PGroup, "P");
  // LinkCount had no marker, so 0 only shows that no number was taken from "ten".
  EXPECT_EQ(apps.Items[1].LinkCount, 0);
  EXPECT_EQ(apps.Items[1].LinkTargets, (StringList{"old"}));
  EXPECT_EQ(apps.Items[2].Info.Arc, "untouched");
}

// A forged count must be refused before the reading loop: the slot's lists
// stay as they were, which they would not once a single key had been read.
TEST(LoadAppList, LinkCountAboveTheLimitIsRefusedBeforeReading) {
  // 1000 is the last count accepted and 1001 the first refused. 0x7FFFFFFF is the largest int32_t,
  // written in hex.
  const std::pair<std::string, bool> cases[] = {
      {"1000", true},
      {"1001", false},
      {"2000000000", false},
      {"0x7FFFFFFF", false},
  };
  for (const auto& [count, accepted] : cases) {
    SCOPED_TRACE(count);
    TestDir dir;
    dir.Write("a.ini", "[data]\narc=a.pkg\n[links]\ncount=" + count + "\ndata1=t\nname1=n\n");
    AppList apps;
    apps.Items[0].LinkTargets = {"old"};
    std::string error;
    try {
      LoadAppList({"a"}, apps, dir.path());
    } catch (const Exception& e) {
      error = e.what();
    }
    if (accepted) {
      EXPECT_EQ(error, "");
      // Only the first link has keys in the file, so a size of 1000 shows that the marker list was
      // replaced and the rest filled in.
      EXPECT_EQ(apps.Items[0].LinkTargets.size(), 1000u);
      continue;
    }
    // Base 0 makes stoll honour the 0x prefix. The message shows the parsed number and not the
    // text of the file: 0x7FFFFFFF appears as 2147483647.
    int32_t value = static_cast<int32_t>(std::stoll(count, nullptr, 0));
    EXPECT_EQ(error, "Too many shortcuts: [links] count=" + std::to_string(value) +
                         ", at most 1000 are allowed");
    // The [data] values are already in the slot when the count is refused.
    EXPECT_EQ(apps.Items[0].Info.Arc, "a.pkg");
    EXPECT_EQ(apps.Items[0].LinkTargets, (StringList{"old"}));
  }
}

TEST(LoadAppList, OptionalDetailsAreEmptyWhenMissingOrEmpty) {
  TestDir dir;
  // Blanks around the version and the quotes around the publisher must not reach the stored
  // values.
  dir.Write("full.ini",
            "[data]\narc=a.pkg\nVersion= 2.1.0 \npublisher=\"Example Tools Ltd\"\n"
            "URL=https://example.org/tools\nicon=bin\\tool.exe\n");
  dir.Write("bare.ini", "[data]\narc=b.pkg\n");
  dir.Write("blank.ini", "[data]\nversion=\npublisher=\nurl=\nicon=\n");
  AppList apps;
  LoadAppList({"full", "bare", "blank"}, apps, dir.path());
  const AppDetails& full = apps.Items[0].Details;
  EXPECT_EQ(full.Version, "2.1.0");
  EXPECT_EQ(full.Publisher, "Example Tools Ltd");
  EXPECT_EQ(full.Url, "https://example.org/tools");
  EXPECT_EQ(full.Icon, "bin\\tool.exe");
  // Slot 1 lacks the keys and slot 2 has them with empty values. The joined string is empty only
  // if all four parts are.
  for (int i : {1, 2}) {
    const AppDetails& none = apps.Items[i].Details;
    // Not "error": a missing key must write no value at all.
    EXPECT_EQ(none.Version + none.Publisher + none.Url + none.Icon, "") << i;
  }
}

TEST(LoadAppList, DesktopKeysReadPerShortcut) {
  const struct {
    const char* links;  // the [links] lines after count=3
    // Index 0 belongs to desktop1, so the keys count from 1 and the vector from 0.
    std::vector<bool> desktop;
    bool any;
  } cases[] = {
      {"", {false, false, false}, false},
      {"desktop2=1\n", {false, true, false}, true},
      {"desktop1=0\ndesktop3=1\n", {false, false, true}, true},
      {"desktop1=\n", {false, false, false}, false},
      // Beyond the count: not a shortcut, so not read.
      {"desktop4=1\n", {false, false, false}, false},
  };
  for (const auto& c : cases) {
    TestDir dir;
    dir.Write("a.ini", std::string("[links]\ncount=3\n") + c.links);
    AppList apps;
    LoadAppList({"a"}, apps, dir.path());
    EXPECT_EQ(apps.Items[0].LinkDesktop, c.desktop) << c.links;
    EXPECT_EQ(HasDesktopLinks(apps.Items[0]), c.any) << c.links;
    // DesktopLinks stays true even where no shortcut asks for the desktop, so it does not follow
    // from the per-shortcut keys.
    EXPECT_TRUE(apps.Items[0].DesktopLinks) << c.links;
  }
}

TEST(LoadAppList, BadDesktopValueIsRefusedNamingKeyAndValue) {
  // "01" is refused here although count accepts "02" as 2: this key does not follow the integer
  // rules.
  for (const char* value : {"yes", "2", "true", "01"}) {
    TestDir dir;
    dir.Write("a.ini", std::string("[links]\ncount=2\ndesktop2=") + value + "\n");
    AppList apps;
    try {
      LoadAppList({"a"}, apps, dir.path());
      // ADD_FAILURE lets the loop go on to the remaining values, where FAIL would leave the test.
      ADD_FAILURE() << value << ": no error";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), std::string("[links] desktop2=") + value +
                                           ": 1 puts the shortcut on the desktop, 0 or nothing "
                                           "does not");
    }
  }
}

TEST(LoadAppList, EmptyValueIsNamedInTheError) {
  TestDir dir;
  // A key that is present but empty is an error, unlike a missing count, which reads as 0.
  dir.Write("a.ini", "[links]\ncount=\n");
  AppList apps;
  try {
    LoadAppList({"a"}, apps, dir.path());
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'' is not a valid integer value");
  }
}

TEST(LoadAppList, MoreThanTheTableHoldsIsRefusedUntouched) {
  StringList names(65, "x");
  AppList apps;
  apps.Items[0].Info.Arc = "kept";
  try {
    // The folder need not exist: names without a file load as missing entries, as the call with 64
    // names shows, so the error here comes from the limit alone.
    LoadAppList(names, apps, "/nonexistent/");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("at most 64"), std::string::npos) << e.what();
  }
  EXPECT_EQ(apps.Count, 0);
  EXPECT_EQ(apps.Items[0].Info.Arc, "kept");
  // Exactly 64 is fine.
  LoadAppList(StringList(64, "x"), apps, "/nonexistent/");
  EXPECT_EQ(apps.Count, 64);
}

// [data] license names a file on the medium and [data] run a file of the
// destination: both are read as given, and one that would leave its folder
// is refused with the file, the key and the reason.
TEST(LoadAppList, LicenseAndRunAreReadOrRefused) {
  // Accepted paths come back unchanged, forward slashes included. bin\..\..\x.exe starts inside
  // the folder but goes one level down and two up, so it ends outside.
  const struct {
    const char* lines;
    const char* license;
    const char* run;
    const char* error;  // "" when accepted
  } cases[] = {
      {"", "", "", ""},
      {"license=license.txt\nrun=bin\\app.exe\n", "license.txt", "bin\\app.exe", ""},
      {"license=docs/eula.txt\nrun=app.exe\n", "docs/eula.txt", "app.exe", ""},
      {"run=..\\..\\Windows\\notepad.exe\n", "", "", "a.ini: [data] run: unsafe path"},
      {"run=C:\\Windows\\notepad.exe\n", "", "", "a.ini: [data] run: unsafe path"},
      {"run=\\app.exe\n", "", "", "a.ini: [data] run: unsafe path"},
      {"run=bin\\..\\..\\x.exe\n", "", "", "a.ini: [data] run: unsafe path"},
      {"license=..\\secret.txt\n", "", "", "a.ini: [data] license: unsafe path"},
      {"license=C:\\eula.txt\n", "", "", "a.ini: [data] license: unsafe path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    TestDir dir;
    dir.Write("a.ini", std::string("[data]\narc=a.pkg\n") + c.lines);
    AppList apps;
    std::string error;
    try {
      LoadAppList({"a"}, apps, dir.path());
    } catch (const Exception& e) {
      error = e.what();
    }
    if (*c.error) {
      // rfind with position 0 matches only at the start of the message, so whatever follows
      // "unsafe path" is left open.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
      continue;
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(apps.Items[0].License, c.license);
    EXPECT_EQ(apps.Items[0].Run, c.run);
  }
}

}  // namespace
