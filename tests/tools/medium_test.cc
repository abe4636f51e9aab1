// mkpkg check and mkpkg medium: a hand-made medium with one mistake at a
// time, and media built from description files.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "config/app_list.h"
#include "install/archive_record.h"
#include "install/package_archive.h"
#include "stream/archive_coding.h"
#include "stream/stream_rle.h"
#include "tools/mkpkg/file_tree.h"
#include "app/setup_texts.h"
#include "platform/env.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
#include "fake_program.h"
#include "mkpkg_run.h"
#include "test_dir.h"
#include "test_util.h"
#include "tools/mkpkg/commands.h"

namespace {


std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// A 2 x 2 bitmap of 24 bits per pixel: rows of 6 bytes padded to 8.
std::string SmallBitmap() {
  std::string pixels(16, '\x7f');
  return "BM" + Le(70, 4) + Le(0, 4) + Le(54, 4) + Le(40, 4) + Le(2, 4) + Le(2, 4) + Le(1, 2) +
         Le(24, 2) + Le(0, 4) + Le(16, 4) + Le(0, 16) + pixels;
}

const char kSetupIni[] =
    "[locale]\n1=Next\n2=Cancel\n3=Finish\n4=Choose:\n5=Installing %\n6=Done.\n"
    "8=Group %\n9=Folder...\n\n[general]\napps=tools\n";
const char kToolsIni[] =
    "[data]\narc=tools.pkg\ndest=C:\\Tools\npgroup=Tools\n\n[links]\ncount=2\n"
    "data1=README.TXT\nname1=Read me\ndata2=docs\nname2=Docs\\All documents\n";


// A sound medium made by hand in dir.path() + "m".
void MakeMedium(const TestDir& dir) {
  dir.Write(Native("src\\readme.txt"), "read me");
  dir.Write(Native("src\\docs\\guide.txt"), "guide");
  dir.Write(Native("m\\setup.exe"), FakeProgram());
  dir.Write(Native("m\\setup.ini"), kSetupIni);
  dir.Write(Native("m\\tools.ini"), kToolsIni);
  dir.Write(Native("m\\logo.bmp"), SmallBitmap());
  ASSERT_EQ(Mkpkg({"pack", dir.path() + "src", dir.path() + Native("m\\tools.pkg")}).status,
            kExitOk);
}

std::string Replaced(const TestDir& dir, const std::string& name, const std::string& from,
                     const std::string& to) {
  std::string text = dir.Read(Native(name));
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

struct CheckCase {
  const char* mistake;
  std::function<void(const TestDir&)> make;
  std::function<std::string(const TestDir&)> lines;  // expected output
};

TEST(MkpkgCheck, FindsEachKindOfMistake) {
  auto edit = [](const char* name, const char* from, const char* to) {
    return [=](const TestDir& d) { d.Write(Native(name), Replaced(d, name, from, to)); };
  };
  auto remove = [](const char* name) {
    return [=](const TestDir& d) { Env::Default().RemoveFile(d.path() + Native(name)); };
  };
  auto fixed = [](std::string lines) { return [=](const TestDir&) { return lines; }; };
  const std::vector<CheckCase> cases = {
      {"setup.exe missing", remove("m\\setup.exe"), fixed("setup.exe: missing\n")},
      {"setup.ini missing", remove("m\\setup.ini"), fixed("setup.ini: missing\n")},
      {"a wizard text missing", edit("m\\setup.ini", "5=Installing %\n", ""),
       fixed("setup.ini: [locale] 5: missing (the wizard would show \"error\")\n")},
      {"apps missing", edit("m\\setup.ini", "apps=tools", "programs=tools"),
       fixed("setup.ini: [general] apps: missing\n")},
      {"apps empty", edit("m\\setup.ini", "apps=tools", "apps="),
       fixed("setup.ini: [general] apps: names no application\n")},
      {"unsafe application name", edit("m\\setup.ini", "apps=tools", "apps=..\\tools"),
       fixed("setup.ini: [general] apps: unsafe application name \"..\\tools\" (" +
             UnsafeRelativePathReason("..\\tools") + ")\n")},
      {"application INI missing", edit("m\\setup.ini", "apps=tools", "apps=tools, extra"),
       fixed("extra.ini: missing (named in setup.ini [general] apps)\n")},
      {"archive key missing", edit("m\\tools.ini", "arc=tools.pkg\n", ""),
       fixed("tools.ini: [data] arc: missing\n")},
      {"destination empty", edit("m\\tools.ini", "dest=C:\\Tools", "dest="),
       fixed("tools.ini: [data] dest: empty\n")},
      {"archive not there", edit("m\\tools.ini", "arc=tools.pkg", "arc=other.pkg"),
       fixed("tools.ini: [data] arc: archive other.pkg not found\n")},
      {"archive damaged",
       [](const TestDir& d) {
         std::string bytes = d.Read(Native("m\\tools.pkg"));
         bytes[bytes.size() / 3] ^= 0x10;
         d.Write(Native("m\\tools.pkg"), bytes);
       },
       [](const TestDir& d) {
         return "tools.ini: [data] arc: the archive " + d.path() + Native("m\\tools.pkg") +
                " is damaged\n";
       }},
      {"unsafe program group", edit("m\\tools.ini", "pgroup=Tools", "pgroup=..\\Startup"),
       fixed("tools.ini: [data] pgroup: unsafe program group (" +
             UnsafeRelativePathReason("..\\Startup") + ")\n")},
      {"count not a number", edit("m\\tools.ini", "count=2", "count=two"),
       fixed("tools.ini: [links] count: 'two' is not a valid integer value\n")},
      {"count above the keys", edit("m\\tools.ini", "count=2", "count=3"),
       fixed("tools.ini: [links] data3: missing, but count is 3\n"
             "tools.ini: [links] name3: missing, but count is 3\n")},
      {"count below the keys", edit("m\\tools.ini", "count=2", "count=1"),
       fixed("tools.ini: [links] count: 1, but data2 is present\n")},
      {"negative count", edit("m\\tools.ini", "count=2", "count=-1"),
       fixed("tools.ini: [links] count: negative (-1)\n")},
      // Answered at once, as the installer does, before any numbered key.
      {"count above the installer's limit", edit("m\\tools.ini", "count=2", "count=2000000000"),
       fixed("tools.ini: [links] count: 2000000000 shortcuts, at most 1000 are allowed\n")},
      {"the largest count", edit("m\\tools.ini", "count=2", "count=2147483647"),
       fixed("tools.ini: [links] count: 2147483647 shortcuts, at most 1000 are allowed\n")},
      {"shortcut target not in the archive",
       edit("m\\tools.ini", "data1=README.TXT", "data1=readme.exe"),
       fixed("tools.ini: [links] data1: shortcut target \"readme.exe\" is not among the files of "
             "tools.pkg\n")},
      {"unsafe shortcut name", edit("m\\tools.ini", "name1=Read me", "name1=C:\\Read me"),
       fixed("tools.ini: [links] name1: unsafe shortcut name \"C:\\Read me\" (" +
             UnsafeRelativePathReason("C:\\Read me") + ")\n")},
      {"a desktop key without its shortcut",
       edit("m\\tools.ini", "name2=Docs\\All documents\n",
            "name2=Docs\\All documents\ndesktop3=1\n"),
       fixed("tools.ini: [links] desktop3: there is no shortcut 3 (count is 2)\n")},
      {"desktop0", edit("m\\tools.ini", "count=2\n", "count=2\ndesktop0=1\n"),
       fixed("tools.ini: [links] desktop0: there is no shortcut 0 (count is 2)\n")},
      {"a desktop key of a bad value", edit("m\\tools.ini", "count=2\n", "count=2\ndesktop1=yes\n"),
       fixed("tools.ini: [links] desktop1: bad value \"yes\": 1 puts the shortcut on the desktop, "
             "0 or nothing does not\n")},
      {"two desktop shortcuts of one name",
       edit("m\\tools.ini", "name2=Docs\\All documents\n",
            "name2=Docs\\READ ME\ndesktop1=1\ndesktop2=1\n"),
       fixed("tools.ini: [links] desktop2: its desktop shortcut \"READ ME.lnk\" is shortcut 1's "
             "too\n")},
      {"logo not a bitmap", [](const TestDir& d) { d.Write(Native("m\\logo.bmp"), "GIF89a..."); },
       fixed("logo.bmp: not a bitmap (.bmp) file\n")},
      {"logo cut short",
       [](const TestDir& d) { d.Write(Native("m\\logo.bmp"), SmallBitmap().substr(0, 60)); },
       fixed("logo.bmp: the bitmap's pixel data is cut short\n")},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.mistake);
    TestDir dir;
    MakeMedium(dir);
    c.make(dir);
    MkpkgResult r = Mkpkg({"check", dir.path() + "m"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.out, c.lines(dir));
    EXPECT_NE(r.err.find("in the medium " + dir.path() + "m"), std::string::npos) << r.err;
  }
}

// Desktop keys the installer takes, and the desktop box's text, are no
// problem.
TEST(MkpkgCheck, DesktopKeysThatTheInstallerTakesPass) {
  TestDir dir;
  MakeMedium(dir);
  dir.Write(Native("m\\tools.ini"),
            Replaced(dir, "m\\tools.ini", "count=2\n", "count=2\ndesktop1=1\ndesktop2=0\n"));
  dir.Write(Native("m\\setup.ini"),
            Replaced(dir, "m\\setup.ini", "9=Folder...\n", "9=Folder...\n12=On the desktop\n"));
  MkpkgResult r = Mkpkg({"check", dir.path() + "m"});
  EXPECT_EQ(r.status, kExitOk) << r.out << r.err;
}

TEST(MkpkgCheck, SoundMediumPasses) {
  TestDir dir;
  MakeMedium(dir);
  // No logo is no mistake: the wizard then shows none.
  Env::Default().RemoveFile(dir.path() + Native("m\\logo.bmp"));
  MkpkgResult r = Mkpkg({"check", dir.path() + "m"});
  EXPECT_EQ(r.status, kExitOk) << r.out << r.err;
  EXPECT_EQ(r.out, "OK: " + dir.path() + "m\n");
}

const char kDescription[] =
    "# two applications\n"
    "[setup]\nprogram = setup.exe\nlogo = logo.bmp\n"
    "next = Next\ncancel = Cancel\nfinish = Finish\nchoose = Choose:\n"
    "installing = Installing %\ncomplete = Done.\nshortcuts = Group %\nfolder = Folder...\n"
    "\n[app tools]\nfiles = src\ndest = C:\\Program Files\\Tools\ngroup = Tools\n"
    "shortcut = Read me | readme.txt\nshortcut = Guide | docs/guide.txt\n"
    "\n[app my viewer]\nfiles = viewer\narchive = viewer.pkg\ndest =  C:\\Viewer\n"
    "group = My, Viewer\n";

void MakeDescriptionInputs(const TestDir& dir) {
  dir.Write(Native("d\\src\\readme.txt"), "read me");
  dir.Write(Native("d\\src\\docs\\guide.txt"), "guide");
  dir.Write(Native("d\\viewer\\view.txt"), "view");
  dir.Write(Native("d\\setup.exe"), FakeProgram());
  dir.Write(Native("d\\logo.bmp"), SmallBitmap());
}

TEST(MkpkgMedium, BuildsAMediumThatChecksAndInstallsItsFiles) {
  TestDir dir;
  MakeDescriptionInputs(dir);
  std::string description = dir.Write(Native("d\\media.txt"), kDescription);
  std::string out = dir.path() + "out";
  MkpkgResult r = Mkpkg({"medium", description, out});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(Mkpkg({"check", out}).status, kExitOk);
  EXPECT_EQ(dir.Read(Native("out\\setup.exe")), FakeProgram());
  EXPECT_EQ(dir.Read(Native("out\\logo.bmp")), SmallBitmap());
  EXPECT_EQ(
      dir.Read(Native("out\\setup.ini")),
      "[locale]\r\n1=Next\r\n2=Cancel\r\n3=Finish\r\n4=Choose:\r\n5=Installing %\r\n"
      "6=Done.\r\n8=Group %\r\n9=Folder...\r\n\r\n[general]\r\napps=tools, \"my viewer\"\r\n");
  // Each archive's length and CRC-64 are recorded beside it.
  auto record = [&](const char* name) {
    ArchiveRecord r = RecordArchive(dir.path() + Native(name));
    return "arcsize=" + r.Size + "\r\narccrc=" + r.Crc + "\r\n";
  };
  EXPECT_EQ(dir.Read(Native("out\\tools.ini")),
            "[data]\r\narc=tools.pkg\r\ndest=C:\\Program Files\\Tools\r\npgroup=Tools\r\n" +
                record("out\\tools.pkg") +
                "\r\n[links]\r\ncount=2\r\ndata1=readme.txt\r\nname1=Read me\r\n"
                "data2=docs/guide.txt\r\nname2=Guide\r\n");
  EXPECT_EQ(dir.Read(Native("out\\my viewer.ini")),
            "[data]\r\narc=viewer.pkg\r\ndest=C:\\Viewer\r\npgroup=My, Viewer\r\n" +
                record("out\\viewer.pkg") + "\r\n[links]\r\ncount=0\r\n");
  ASSERT_EQ(Mkpkg({"extract", JoinPath(out, "tools.pkg"), dir.path() + "x"}).status, kExitOk);
  EXPECT_EQ(dir.Read(Native("x\\docs\\guide.txt")), "guide");
  EXPECT_EQ(Mkpkg({"verify", JoinPath(out, "viewer.pkg")}).out,
            "OK: 1 files, 4 bytes\nchecksum: intact\n");
}

struct DescriptionCase {
  const char* mistake;
  const char* from;
  const char* to;
  const char* problem;        // the one problem, after "<description>: "
  const char* warning = "";  // the one warning after "mkpkg: warning: <description>: ", or none
};

TEST(MkpkgMedium, RefusesAFaultyDescriptionBeforeWritingAnything) {
  const DescriptionCase cases[] = {
      {"a text missing", "finish = Finish\n", "", "[setup] finish is missing"},
      {"an unknown key", "group = Tools\n", "group = Tools\ngruop = x\n",
       "line 18: unknown key \"gruop\" in [app tools]"},
      // Its keys neither land in the section before it nor each add a problem.
      {"a misspelled section", "group = My, Viewer\n",
       "group = My, Viewer\n[aap extra]\nfiles = src\ndest = C:\\Extra\n",
       "line 26: unknown section [aap extra]; expected [setup] or [app NAME]"},
      {"a key twice", "dest =  C:\\Viewer\n", "dest =  C:\\Viewer\ndest = D:\\\n",
       "line 25: \"dest\" given twice (first on line 24)"},
      {"a shortcut target not among the files", "docs/guide.txt", "docs/missing.txt",
       "[app tools] shortcut Guide: target \"docs/missing.txt\" is not among the files of "},
      {"an unsafe group", "group = Tools", "group = ..\\Tools",
       "[app tools] group: unsafe program group ("},
      {"an unsafe shortcut name", "shortcut = Guide |", "shortcut = ..\\Guide |",
       "[app tools] shortcut ..\\Guide: unsafe name ("},
      {"two applications on one archive", "archive = viewer.pkg", "archive = TOOLS.pkg",
       "[app my viewer] archive: TOOLS.pkg is used twice on the medium"},
      {"a files folder that is not there", "files = viewer", "files = nowhere",
       "[app my viewer] files: Folder not found: "},
      // The folder's absence is the one problem, not one more per shortcut.
      {"a files folder with shortcuts that is not there", "files = src", "files = nowhere",
       "[app tools] files: Folder not found: "},
      {"a comment after a value", "logo = logo.bmp", "logo = logo.bmp   # optional",
       "[setup] logo: ",
       "line 4: the value of \"logo\" keeps \"logo.bmp   # optional\" whole: comments go on "
       "lines of their own (put the value in double quotes to keep it without this warning)"},
      {"a ';' comment after a value", "files = src", "files = src ; the files",
       "[app tools] files: Folder not found: ", "line 15: the value of \"files\" keeps"},
      {"an icon not among the files", "group = Tools\n", "group = Tools\nicon = tool.exe\n",
       "[app tools] icon: \"tool.exe\" is not among the files of "},
#ifndef _WIN32  // the description is read in the host's encoding: UTF-8 here
      {"a text the code page cannot hold", "next = Next", "next = Next \u2192",
       "[setup] next \"Next \u2192\" cannot be written in code page 1252"},
#endif

      {"a shortcut's third part not \"desktop\"", "docs/guide.txt\n", "docs/guide.txt | desktops\n",
       "line 19: expected shortcut = NAME | TARGET | desktop, not \"| desktops\""},
      {"two desktop shortcuts of one name", "shortcut = Guide | docs/guide.txt\n",
       "shortcut = Guide | docs/guide.txt | desktop\nshortcut = More\\GUIDE | readme.txt | "
       "desktop\n",
       "[app tools] shortcut More\\GUIDE: its desktop shortcut \"GUIDE.lnk\" is that of shortcut "
       "Guide too"},
      {"a logo that is no bitmap", "logo = logo.bmp", "logo = media.txt",
       "[setup] logo: not a bitmap (.bmp) file"},
      {"no program", "program = setup.exe", "program = absent.exe", "[setup] program: "},
  };
  for (const DescriptionCase& c : cases) {
    SCOPED_TRACE(c.mistake);
    TestDir dir;
    MakeDescriptionInputs(dir);
    std::string text = kDescription;
    size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to);
    std::string description = dir.Write(Native("d\\media.txt"), text);
    MkpkgResult r = Mkpkg({"medium", description, dir.path() + "out"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("the description has 1 problem;"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\n  " + description + ": " + c.problem), std::string::npos) << r.err;
    const std::string warning = "mkpkg: warning: " + description + ": " + c.warning;
    EXPECT_EQ(r.err.find(warning) == 0, *c.warning != '\0') << r.err;
    EXPECT_EQ(r.err.find("warning:", r.err.find("warning:") + 1), std::string::npos) << r.err;
    EXPECT_FALSE(Env::Default().DirectoryExists(dir.path() + "out"));
  }
}

TEST(MkpkgMedium, SetupOptionReplacesTheProgramAndAFullFolderIsRefused) {
  TestDir dir;
  MakeDescriptionInputs(dir);
  std::string description = dir.Write(Native("d\\media.txt"), kDescription);
  std::string other = dir.Write("built-setup.exe", FakeProgram() + "built");
  ASSERT_EQ(Mkpkg({"medium", "--setup", other, description, dir.path() + "out"}).status, kExitOk);
  EXPECT_EQ(dir.Read(Native("out\\setup.exe")), FakeProgram() + "built");

  MkpkgResult again = Mkpkg({"medium", description, dir.path() + "out"});
  EXPECT_EQ(again.status, kExitFailure);
  EXPECT_EQ(again.err, "mkpkg: The folder " + dir.path() +
                           "out is not empty; the medium needs a new folder\n");
  EXPECT_EQ(dir.Read(Native("out\\setup.exe")), FakeProgram() + "built");
}

// What a description may say that is not a mistake: each builds without a
// warning and writes the INI line shown.
TEST(MkpkgMedium, AcceptedFormsBuildWithoutWarnings) {
  const struct {
    const char* form;
    const char* from;
    const char* to;
    const char* ini;   // file on the medium
    const char* line;  // a line it holds
  } cases[] = {
      {"a UTF-8 byte order mark at the start", "# two", "\xEF\xBB\xBF# two", "setup.ini",
       "1=Next\r\n"},
      {"a '#' inside a name", "group = Tools", "group = Tools#2", "tools.ini", "pgroup=Tools#2\r\n"},
      {"a quoted value keeps ' #'", "group = Tools", "group = \"Tools #2\"", "tools.ini",
       "pgroup=Tools #2\r\n"},
      {"a comment on its own line, indented", "group = Tools\n", "group = Tools\n  ; a note\n",
       "tools.ini", "pgroup=Tools\r\n"},
      {"a line ending in CR LF", "group = Tools\n", "group = Tools\r\n", "tools.ini",
       "pgroup=Tools\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    TestDir dir;
    MakeDescriptionInputs(dir);
    std::string text = kDescription;
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    std::string description = dir.Write(Native("d\\media.txt"), text);
    MkpkgResult r = Mkpkg({"medium", description, dir.path() + "out"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(dir.Read("out/" + std::string(c.ini)).find(c.line), std::string::npos)
        << dir.Read("out/" + std::string(c.ini));
  }
}

// Every optional key the catalogue reads from an application's INI file can
// be said in the description, and reaches the catalogue from the medium.
TEST(MkpkgMedium, EveryDetailKeyOfTheCatalogueIsSayable) {
  TestDir dir;
  MakeDescriptionInputs(dir);
  std::string text = kDescription;
  // icon names a file of the application, like a shortcut target.
  auto value = [](const AppDetailKey& k) {
    return k.key == std::string("icon") ? std::string("readme.txt") : k.key + std::string(" value");
  };
  std::string lines;
  for (const AppDetailKey& k : kAppDetailKeys) lines += std::string(k.key) + " = " + value(k) + "\n";
  text.replace(text.find("group = Tools\n"), 14, "group = Tools\n" + lines);
  std::string description = dir.Write(Native("d\\media.txt"), text);
  MkpkgResult r = Mkpkg({"medium", description, dir.path() + "out"});
  ASSERT_EQ(r.status, kExitOk) << r.err;

  AppList apps;
  LoadAppList(ReadSetupIni(dir.path() + "out").AppNames, apps, dir.path() + "out");
  for (const AppDetailKey& k : kAppDetailKeys) {
    EXPECT_EQ(apps.Items[0].Details.*k.field, value(k)) << k.key;
    EXPECT_EQ(apps.Items[1].Details.*k.field, "") << k.key;
  }
  // The record the installer checks reaches the catalogue too.
  const ArchiveRecord written = RecordArchive(dir.path() + "out/tools.pkg");
  EXPECT_EQ(apps.Items[0].Record.Size, written.Size);
  EXPECT_EQ(apps.Items[0].Record.Crc, written.Crc);
}

// "| desktop" and the desktop box's text reach the wizard's readers.
TEST(MkpkgMedium, DesktopShortcutsAndTheirTextAreSayable) {
  TestDir dir;
  MakeDescriptionInputs(dir);
  std::string text = kDescription;
  text.replace(text.find("docs/guide.txt\n"), 15, "docs/guide.txt | desktop\n");
  text.replace(text.find("folder = Folder...\n"), 19,
               "folder = Folder...\ndesktop = Auf den Desktop\n");
  std::string description = dir.Write(Native("d\\media.txt"), text);
  MkpkgResult r = Mkpkg({"medium", description, dir.path() + "out"});
  ASSERT_EQ(r.status, kExitOk) << r.err;

  const SetupTexts texts = ReadSetupIni(dir.path() + "out");
  EXPECT_EQ(texts.DesktopText, "Auf den Desktop");
  AppList apps;
  LoadAppList(texts.AppNames, apps, dir.path() + "out");
  EXPECT_EQ(apps.Items[0].LinkDesktop, (std::vector<bool>{false, true}));
  EXPECT_EQ(apps.Items[0].LinkNames[1], "Guide");
  EXPECT_FALSE(HasDesktopLinks(apps.Items[1]));
}

// The README's example of a description, taken from the fenced block below
// its heading "### The description file", builds a medium from the files
// of samples/ without a problem or a warning.
TEST(MkpkgMedium, ReadmeExampleBuilds) {
#ifdef _WIN32
  GTEST_SKIP() << "the source tree is read natively";
#endif
  const std::string source = SETUP_SOURCE_DIR;
  const std::string readme = FileBytes(source + "/README.md");
  size_t heading = readme.find("\n### The description file\n");
  ASSERT_NE(heading, std::string::npos) << "README.md lost its heading";
  size_t fence = readme.find("\n```", heading);
  ASSERT_NE(fence, std::string::npos);
  size_t begin = readme.find('\n', fence + 1) + 1;
  size_t end = readme.find("\n```", begin);
  ASSERT_NE(end, std::string::npos);
  const std::string example = readme.substr(begin, end - begin + 1);

  TestDir dir;
  for (const std::string& name : ListTree(source + "/samples")) {
    dir.Write(Native("samples\\" + name), FileBytes(source + "/samples/" + Native(name)));
  }
  std::string description = dir.Write(Native("samples\\readme.medium"), example);
  std::string program = dir.Write("setup.exe", FakeProgram());
  MkpkgResult r = Mkpkg({"medium", "--setup", program, description, dir.path() + "out"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err, "");
}

// Names and texts reach the medium in the code page setup reads them in,
// and come back as they were through list and extract.
TEST(MkpkgMedium, NamesOutsideAsciiRoundTripThroughTheCodePage) {
#ifdef _WIN32
  GTEST_SKIP() << "the names here are UTF-8, the host's encoding on Linux, not on Windows";
#endif
  TestDir dir;
  MakeDescriptionInputs(dir);
  dir.Write(Native("d\\src\\na\u00efve caf\u00e9.txt"), "caf\u00e9");
  std::string text = kDescription;
  text.replace(text.find("group = Tools"), 13,
               "group = Caf\u00e9 Tools\nshortcut = Lisez-moi | na\u00efve caf\u00e9.txt");
  text.replace(text.find("[app my viewer]"), 15, "[app \u00e9t\u00e9]");
  std::string description = dir.Write(Native("d\\media.txt"), text);
  std::string out = dir.path() + "out";
  MkpkgResult r = Mkpkg({"medium", description, out});
  ASSERT_EQ(r.status, kExitOk) << r.err;

  // Windows-1252: i diaeresis EF, e acute E9.
  EXPECT_NE(dir.Read("out/setup.ini").find("apps=tools, \xE9t\xE9\r\n"), std::string::npos);
  EXPECT_NE(dir.Read("out/tools.ini").find("pgroup=Caf\xE9 Tools\r\n"), std::string::npos);
  EXPECT_NE(dir.Read("out/tools.ini").find("data1=na\xEFve caf\xE9.txt\r\n"), std::string::npos);
  EXPECT_TRUE(dir.Exists("out/\u00e9t\u00e9.ini"));
  std::unique_ptr<MyStreamFilter> archive = OpenArchiveFile(out + "/tools.pkg");
  StringList stored;
  ReadFileList(stored, *archive);
  EXPECT_EQ(stored, (StringList{"docs\\guide.txt", "na\xEFve caf\xE9.txt", "readme.txt"}));

  EXPECT_EQ(Mkpkg({"list", out + "/tools.pkg"}).out,
            "docs\\guide.txt\nna\u00efve caf\u00e9.txt\nreadme.txt\n");
  ASSERT_EQ(Mkpkg({"extract", out + "/tools.pkg", dir.path() + "x"}).status, kExitOk);
  EXPECT_EQ(dir.Read("x/na\u00efve caf\u00e9.txt"), "caf\u00e9");
  EXPECT_EQ(Mkpkg({"check", out}).status, kExitOk);
}

TEST(MkpkgMedium, NamesTheCodePageCannotHoldAreRefusedNamingTheFile) {
#ifdef _WIN32
  GTEST_SKIP() << "the names here are UTF-8, the host's encoding on Linux, not on Windows";
#endif
  const struct {
    const char* code_page;
    const char* name;
    bool fits;
  } cases[] = {
      {"1252", "na\u00efve.txt", true},
      {"1252", "\u0141\u00f3d\u017a.txt", false},  // Polish: not in Western European
      {"1250", "\u0141\u00f3d\u017a.txt", true},
      {"1252", "check \u2713.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code_page) + " " + c.name);
    TestDir dir;
    MakeDescriptionInputs(dir);
    dir.Write("d/viewer/" + std::string(c.name), "x");
    std::string description = dir.Write(Native("d\\media.txt"), kDescription);
    MkpkgResult r =
        Mkpkg({"medium", "--codepage", c.code_page, description, dir.path() + "out"});
    EXPECT_EQ(r.status, c.fits ? kExitOk : kExitFailure) << r.err;
    const std::string named = "[app my viewer] files: the name of " + dir.path() + "d/viewer/" +
                              c.name + " cannot be written in code page " + c.code_page;
    EXPECT_EQ(r.err.find(named) != std::string::npos, !c.fits) << r.err;
    MkpkgResult packed =
        Mkpkg({"pack", "--codepage", c.code_page, dir.path() + "d/viewer", dir.path() + "v.pkg"});
    EXPECT_EQ(packed.status, c.fits ? kExitOk : kExitFailure) << packed.err;
    EXPECT_EQ(dir.Exists("v.pkg"), c.fits);
  }
}

// A medium whose archive lost its end, the usual damage of a copy, is
// refused by the record in its INI file (the checksum packet went with the
// end); a medium from before records checks as before.
TEST(MkpkgCheck, ArchiveNotMatchingItsRecordIsAProblem) {
  const struct {
    const char* damage;
    std::function<std::string(std::string)> change;
    const char* text;  // after "the archive <path> "
  } cases[] = {
      {"cut short", [](std::string b) { return b.substr(0, b.size() - 10); },
       "is damaged: it has "},
      {"last bytes zeroed",
       [](std::string b) { return b.replace(b.size() - 8, 8, std::string(8, '\0')); },
       "is damaged: its CRC-64 is "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    TestDir dir;
    MakeDescriptionInputs(dir);
    std::string description = dir.Write(Native("d\\media.txt"), kDescription);
    ASSERT_EQ(Mkpkg({"medium", description, dir.path() + "out"}).status, kExitOk);
    dir.Write("out/viewer.pkg", c.change(dir.Read("out/viewer.pkg")));
    MkpkgResult r = Mkpkg({"check", dir.path() + "out"});
    EXPECT_EQ(r.status, kExitFailure);
    const std::string line =
        "my viewer.ini: [data] arc: the archive " + dir.path() + Native("out\\viewer.pkg ") + c.text;
    EXPECT_EQ(r.out.compare(0, line.size(), line), 0) << r.out;
  }
}

// The medium says how its archives are coded, and codes them so.
TEST(MkpkgMedium, CodesItsArchivesAsToldAndSaysHow) {
  struct Case {
    std::vector<std::string> options;
    std::string said;
    bool zstd;
  };
  for (const Case& c : {Case{{}, "Zstandard, level 19", true},
                        Case{{"--level", "3"}, "Zstandard, level 3", true},
                        Case{{"--coding", "rle"}, "run-length", false}}) {
    TestDir dir;
    MakeDescriptionInputs(dir);
    std::string description = dir.Write(Native("d\\media.txt"), kDescription);
    std::string out = dir.path() + "out";
    std::vector<std::string> args = {"medium"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(description);
    args.push_back(out);
    MkpkgResult r = Mkpkg(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "medium written to " + out + " (archives coded " + c.said + ")\n");
    const std::string archive = dir.Read(Native("out\\tools.pkg"));
    EXPECT_EQ(archive.compare(0, 4, "\x28\xB5\x2F\xFD") == 0, c.zstd) << c.said;
    EXPECT_EQ(Mkpkg({"check", out}).status, kExitOk);
  }
}

// On a terminal, medium and bundle draw a progress line for each archive
// they pack and end it; elsewhere they write no progress at all.
TEST(MkpkgMedium, PackingShowsAProgressLineOnATerminalOnly) {
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal);
    TestDir dir;
    MakeDescriptionInputs(dir);
    std::string description = dir.Write(Native("d\\media.txt"), kDescription);
    std::string out = dir.path() + "out";
    std::ostringstream said, medium_err, bundle_err;
    ASSERT_EQ(RunMkpkg({"medium", description, out}, said, medium_err, terminal), kExitOk);
    ASSERT_EQ(RunMkpkg({"bundle", out, dir.path() + "b.exe"}, said, bundle_err, terminal),
              kExitOk)
        << bundle_err.str();
    if (!terminal) {
      EXPECT_EQ(medium_err.str(), "");
      EXPECT_EQ(bundle_err.str(), "");
      continue;
    }
    const std::string medium = medium_err.str();
    EXPECT_NE(medium.find("\rpacking tools.pkg ["), std::string::npos) << medium;
    EXPECT_NE(medium.find("] 100%\n"), std::string::npos) << medium;
    EXPECT_NE(medium.find("\rpacking viewer.pkg ["), std::string::npos) << medium;
    EXPECT_EQ(medium.back(), '\n');
    const std::string bundle = bundle_err.str();
    EXPECT_EQ(bundle.rfind("\rbundling [", 0), 0u) << bundle;
    EXPECT_NE(bundle.find("] 100%\n"), std::string::npos) << bundle;
  }
}

}  // namespace
