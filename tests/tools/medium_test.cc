// mkpkg check and mkpkg medium: a hand-made medium with one mistake at a
// time, and media built from description files.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/setup_texts.h"
#include "app/wizard_view.h"
#include "config/app_list.h"
#include "config/install_scope.h"
#include "fake_program.h"
#include "install/archive_record.h"
#include "install/package_archive.h"
#include "mkpkg_run.h"
#include "platform/env.h"
#include "stream/archive_coding.h"
#include "stream/stream_rle.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
#include "test_dir.h"
#include "test_util.h"
#include "tools/mkpkg/commands.h"
#include "tools/mkpkg/file_tree.h"

namespace {


std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// A bitmap of 24 bits per pixel, its rows padded to 4 bytes.
std::string Bitmap(uint32_t width, uint32_t height) {
  const uint32_t size = (width * 3 + 3) / 4 * 4 * height;
  std::string pixels(size, '\x7f');
  return "BM" + Le(54 + size, 4) + Le(0, 4) + Le(54, 4) + Le(40, 4) + Le(width, 4) + Le(height, 4) +
         Le(1, 2) + Le(24, 2) + Le(0, 4) + Le(size, 4) + Le(0, 16) + pixels;
}

// 2 x 2: rows of 6 bytes padded to 8.
std::string SmallBitmap() { return Bitmap(2, 2); }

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
      // What the text is for, and the line that mends it.
      {"a wizard text missing", edit("m\\setup.ini", "5=Installing %\n", ""),
       fixed("setup.ini: [locale] 5: missing: the text above the progress bar would read "
             "\"error\" (in English: 5=Installing %, please wait...)\n")},
      {"two wizard texts missing", edit("m\\setup.ini", "1=Next\n2=Cancel\n", ""),
       fixed("setup.ini: [locale] 1: missing: the caption of the Next button would read "
             "\"error\" (in English: 1=Next)\n"
             "setup.ini: [locale] 2: missing: the caption of the Cancel button would read "
             "\"error\" (in English: 2=Cancel)\n")},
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
      // Setup would install below whatever folder it was started in.
      {"relative destination for the machine", edit("m\\tools.ini", "dest=C:\\Tools", "dest=Tools"),
       fixed("tools.ini: [data] dest: " + DestinationProblem(InstallScope::kMachine, "Tools") +
             "\n")},
      {"full destination for one user",
       edit("m\\setup.ini", "apps=tools", "apps=tools\nscope=user"),
       fixed("tools.ini: [data] dest: " + DestinationProblem(InstallScope::kUser, "C:\\Tools") +
             "\n")},
      {"unknown scope", edit("m\\setup.ini", "apps=tools", "apps=tools\nscope=everyone"),
       fixed(
           "setup.ini: [general] scope: scope \"everyone\" is neither \"machine\" nor \"user\"\n")},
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
      {"license missing",
       edit("m\\tools.ini", "pgroup=Tools\n", "pgroup=Tools\nlicense=eula.txt\n"),
       fixed("tools.ini: [data] license: eula.txt: not found\n")},
      {"license too large",
       [&](const TestDir& d) {
         d.Write(Native("m\\eula.txt"), std::string(kMaxLicenseBytes + 1, 'x'));
         edit("m\\tools.ini", "pgroup=Tools\n", "pgroup=Tools\nlicense=eula.txt\n")(d);
       },
       fixed("tools.ini: [data] license: eula.txt: 1048577 bytes, larger than the 1048576 bytes a "
             "license may have\n")},
      {"license outside the medium",
       edit("m\\tools.ini", "pgroup=Tools\n", "pgroup=Tools\nlicense=..\\eula.txt\n"),
       fixed("tools.ini: [data] license: unsafe path \"..\\eula.txt\" (" +
             UnsafeRelativePathReason("..\\eula.txt") + ")\n")},
      {"run not in the archive",
       edit("m\\tools.ini", "pgroup=Tools\n", "pgroup=Tools\nrun=tool.exe\n"),
       fixed("tools.ini: [data] run: \"tool.exe\" is not among the files of tools.pkg\n")},
      // A folder holds files, but cannot be started.
      {"run names a folder", edit("m\\tools.ini", "pgroup=Tools\n", "pgroup=Tools\nrun=docs\n"),
       fixed("tools.ini: [data] run: \"docs\" is not among the files of tools.pkg\n")},
      {"run outside the destination",
       edit("m\\tools.ini", "pgroup=Tools\n", "pgroup=Tools\nrun=C:\\Windows\\notepad.exe\n"),
       fixed("tools.ini: [data] run: unsafe path \"C:\\Windows\\notepad.exe\" (" +
             UnsafeRelativePathReason("C:\\Windows\\notepad.exe") + ")\n")},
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
  // A license of exactly the largest size, a program among the files (in
  // another letter case) and the optional texts are sound too.
  dir.Write(Native("m\\eula.txt"), std::string(kMaxLicenseBytes, 'x'));
  dir.Write(Native("m\\tools.ini"),
            Replaced(dir, "m\\tools.ini", "pgroup=Tools\n",
                     "pgroup=Tools\nlicense=eula.txt\nrun=docs\\GUIDE.txt\n"));
  dir.Write(Native("m\\setup.ini"),
            Replaced(dir, "m\\setup.ini", "9=Folder...\n", "9=Folder...\n10=Accept\n11=Run %\n"));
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
      {"a relative destination for the machine", "dest = C:\\Program Files\\Tools", "dest = Tools",
       "[app tools] dest: the destination \"Tools\" is relative"},
      {"an unknown scope", "logo = logo.bmp\n", "logo = logo.bmp\nscope = all users\n",
       "[setup] scope \"all users\" is neither \"machine\" nor \"user\""},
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

// The wizard shows a logo at its own size from 8,8 in a window 365 pixels
// wide: what is wider is cut off. That is worth a warning from check and
// from medium, but no refusal; other sizes pass quietly.
TEST(MkpkgMediumAndCheck, WarnOfALogoTheWizardCrops) {
  const std::string crop =
      "358 pixels wide; the wizard shows a logo at its own size and only its left 357 pixels "
      "fit in its window (the rest is cut off)";
  const struct {
    const char* size;
    uint32_t width, height;
    std::string warning;  // after "logo.bmp: " and "[setup] logo: "; "" for none
  } cases[] = {
      {"as wide as the window shows", 357, 1, ""},
      {"one pixel wider", 358, 1, crop},
      {"small", 2, 2, ""},
      {"tall and narrow: the window grows to it", 1, 400, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string logo = Bitmap(c.width, c.height);
    TestDir dir;
    MakeMedium(dir);
    dir.Write(Native("m\\logo.bmp"), logo);
    MkpkgResult checked = Mkpkg({"check", dir.path() + "m"});
    EXPECT_EQ(checked.status, kExitOk) << checked.err;
    EXPECT_EQ(checked.out, "OK: " + dir.path() + "m\n");
    EXPECT_EQ(checked.err,
              c.warning.empty() ? "" : "mkpkg: warning: logo.bmp: " + c.warning + "\n");

    MakeDescriptionInputs(dir);
    dir.Write(Native("d\\logo.bmp"), logo);
    std::string description = dir.Write(Native("d\\media.txt"), kDescription);
    MkpkgResult built = Mkpkg({"medium", description, dir.path() + "out"});
    EXPECT_EQ(built.status, kExitOk) << built.err;
    EXPECT_EQ(built.err, c.warning.empty() ? ""
                                           : "mkpkg: warning: " + description +
                                                 ": [setup] logo: " + c.warning + "\n");
    EXPECT_EQ(dir.Read(Native("out\\logo.bmp")), logo);
  }
}

// Every wizard text may be left out of a description: setup.ini then holds
// its English text, and the wizard reads it from there as from any medium.
TEST(MkpkgMedium, WritesEnglishForTheTextsLeftOut) {
  TestDir dir;
  MakeDescriptionInputs(dir);
  std::string text = kDescription;
  const std::string texts =
      "next = Next\ncancel = Cancel\nfinish = Finish\nchoose = Choose:\n"
      "installing = Installing %\ncomplete = Done.\nshortcuts = Group %\nfolder = Folder...\n";
  ASSERT_NE(text.find(texts), std::string::npos);
  // One text given stays as given, also when empty.
  text.replace(text.find(texts), texts.size(), "finish = Fertig\nfolder =\n");
  std::string description = dir.Write(Native("d\\media.txt"), text);
  std::string out = dir.path() + "out";
  MkpkgResult r = Mkpkg({"medium", description, out});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.Read(Native("out\\setup.ini")),
            "[locale]\r\n1=Next\r\n2=Cancel\r\n3=Fertig\r\n"
            "4=Choose the application to install:\r\n5=Installing %, please wait...\r\n"
            "6=The installation is complete.\r\n8=The shortcuts go to the program group %.\r\n"
            "9=\r\n\r\n[general]\r\napps=tools, \"my viewer\"\r\n");
  const SetupTexts read = ReadSetupIni(out + Native("\\"));
  const PageView folder = ViewOfPage(spFolder, read.LocaleText, "Tools");
  EXPECT_EQ(folder.label, "The shortcuts go to the program group Tools.");
  EXPECT_EQ(folder.button1, "Next >>");
  EXPECT_EQ(folder.button4, "");
  EXPECT_EQ(ViewOfPage(spDone, read.LocaleText, "Tools").button1, "Fertig");
  EXPECT_EQ(Mkpkg({"check", out}).status, kExitOk);
}

// scope = user: setup.ini says so (a medium for the machine says nothing,
// as before), the destinations are names below the user's programs folder,
// and medium and bundle say which program they put.
TEST(MkpkgMedium, APerUserMediumWritesItsScopeAndSaysWhichProgram) {
  TestDir dir;
  MakeDescriptionInputs(dir);
  std::string text = kDescription;
  text.replace(text.find("logo = logo.bmp\n"), 16, "logo = logo.bmp\nscope = user\n");
  text.replace(text.find("C:\\Program Files\\Tools"), 22, "Vendor\\Tools");
  text.replace(text.find(" C:\\Viewer"), 10, "Viewer");
  std::string description = dir.Write(Native("d\\media.txt"), text);
  MkpkgResult r = Mkpkg({"medium", description, dir.path() + "out"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out.find("setup program for installations per user: " + dir.path() +
                       Native("d\\setup.exe") + "\n"),
            0u)
      << r.out;
  EXPECT_NE(dir.Read(Native("out\\setup.ini"))
                .find("\r\n[general]\r\napps=tools, \"my viewer\"\r\nscope=user\r\n"),
            std::string::npos);
  EXPECT_NE(dir.Read(Native("out\\tools.ini")).find("\r\ndest=Vendor\\Tools\r\n"),
            std::string::npos);
  EXPECT_EQ(Mkpkg({"check", dir.path() + "out"}).status, kExitOk);
  // The medium's program asks for no administrator: the bundle keeps it.
  MkpkgResult bundle = Mkpkg({"bundle", dir.path() + "out", dir.path() + "setup-all.exe"});
  ASSERT_EQ(bundle.status, kExitOk) << bundle.err;
  EXPECT_EQ(bundle.out.find("setup program for installations per user: " + dir.path() +
                            Native("out\\setup.exe") + "\n"),
            0u)
      << bundle.out;

  text.replace(text.find("Vendor\\Tools"), 12, "C:\\Tools");
  description = dir.Write(Native("d\\media.txt"), text);
  r = Mkpkg({"medium", description, dir.path() + "out2"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(
      r.err.find(": [app tools] dest: " + DestinationProblem(InstallScope::kUser, "C:\\Tools")),
      std::string::npos)
      << r.err;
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

// The license and the program to start: refused before anything is
// written when the license is missing or too large, or the program is not
// one of the application's files; each problem names the key and why.
TEST(MkpkgMedium, RefusesAFaultyLicenseOrRun) {
  const struct {
    const char* mistake;
    const char* lines;     // added to [app tools]
    int64_t license_size;  // of d/eula.txt; -1: none
    const char* problem;   // after "<description>: "
    const char* reason;    // further on in the same line
  } cases[] = {
      {"a license that is not there", "license = eula.txt\n", -1,
       "[app tools] license: ", "eula.txt: not found"},
      {"a license too large", "license = eula.txt\n", kMaxLicenseBytes + 1, "[app tools] license: ",
       "eula.txt: 1048577 bytes, larger than the 1048576 bytes a license may have"},
      {"a license named like the medium's own file", "license = setup.ini\n", 10,
       "[app tools] license: setup.ini is the medium's own file", ""},
      {"a run not among the files", "run = tool.exe\n", -1,
       "[app tools] run: \"tool.exe\" is not among the files of ", ""},
      {"a run that is a folder", "run = docs\n", -1,
       "[app tools] run: \"docs\" is not among the files of ", ""},
      {"a run outside the destination", "run = ..\\tool.exe\n", -1,
       "[app tools] run: unsafe path \"..\\tool.exe\" (", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mistake);
    TestDir dir;
    MakeDescriptionInputs(dir);
    if (c.license_size >= 0) {
      const std::string name = std::string(c.lines).find("setup.ini") != std::string::npos
                                   ? "d\\setup.ini"
                                   : "d\\eula.txt";
      dir.Write(Native(name), std::string(static_cast<size_t>(c.license_size), 'x'));
    }
    std::string text = kDescription;
    text.replace(text.find("group = Tools\n"), 14, std::string("group = Tools\n") + c.lines);
    std::string description = dir.Write(Native("d\\media.txt"), text);
    MkpkgResult r = Mkpkg({"medium", description, dir.path() + "out"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("the description has 1 problem;"), std::string::npos) << r.err;
    const size_t at = r.err.find("\n  " + description + ": " + c.problem);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_LT(r.err.find(c.reason, at), r.err.find('\n', at + 1)) << r.err;
    EXPECT_FALSE(Env::Default().DirectoryExists(dir.path() + "out"));
  }
}

// Two applications may share one license file, but two files of one name
// would be one file on the medium.
TEST(MkpkgMedium, TwoLicenseFilesOfOneNameAreRefused) {
  TestDir dir;
  MakeDescriptionInputs(dir);
  dir.Write(Native("d\\eula.txt"), "tools' terms");
  dir.Write(Native("d\\viewer-legal\\EULA.txt"), "viewer's terms");
  std::string text = kDescription;
  text.replace(text.find("group = Tools\n"), 14, "group = Tools\nlicense = eula.txt\n");
  text += "license = viewer-legal/EULA.txt\n";
  std::string description = dir.Write(Native("d\\media.txt"), text);
  MkpkgResult r = Mkpkg({"medium", description, dir.path() + "out"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find(description + ": [app my viewer] license: EULA.txt is used twice on the "
                                     "medium"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(Env::Default().DirectoryExists(dir.path() + "out"));
}

// A license and a program to start reach the medium: the license file
// beside the INI files (once for the applications that share it), the keys
// in the INI files, the optional texts in setup.ini; the catalogue reads
// them back. Without these keys nothing of them is written (the test above
// compares those files byte for byte).
TEST(MkpkgMedium, WritesLicenseRunAndTheirTexts) {
  TestDir dir;
  MakeDescriptionInputs(dir);
  dir.Write(Native("d\\legal\\eula.txt"), "Terms\nof use\n");
  std::string text = kDescription;
  text.replace(text.find("folder = Folder...\n"), 19,
               "folder = Folder...\naccept = I agree\nrun = Start %\n");
  text.replace(text.find("group = Tools\n"), 14,
               "group = Tools\nlicense = legal/eula.txt\nrun = docs\\guide.txt\n");
  text += "license = legal/eula.txt\n";  // [app my viewer] shares it
  std::string description = dir.Write(Native("d\\media.txt"), text);
  MkpkgResult r = Mkpkg({"medium", description, dir.path() + "out"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(dir.Read(Native("out\\eula.txt")), "Terms\nof use\n");
  EXPECT_NE(dir.Read(Native("out\\setup.ini")).find("9=Folder...\r\n10=I agree\r\n11=Start %\r\n"),
            std::string::npos);
  EXPECT_NE(dir.Read(Native("out\\tools.ini")).find("license=eula.txt\r\nrun=docs\\guide.txt\r\n"),
            std::string::npos)
      << dir.Read(Native("out\\tools.ini"));
  SetupTexts texts = ReadSetupIni(dir.path() + "out");
  EXPECT_EQ(texts.AcceptText, "I agree");
  EXPECT_EQ(texts.RunText, "Start %");
  AppList apps;
  LoadAppList(texts.AppNames, apps, dir.path() + "out");
  EXPECT_EQ(apps.Items[0].License, "eula.txt");
  EXPECT_EQ(apps.Items[0].Run, "docs\\guide.txt");
  EXPECT_EQ(apps.Items[1].License, "eula.txt");
  EXPECT_EQ(apps.Items[1].Run, "");
}

// A single application whose name holds a blank is quoted in [general]
// apps, and so the whole value is: the INI reader takes off one pair of
// enclosing quotes, the comma-text rule the other.
TEST(MkpkgMedium, ALoneApplicationWithABlankInItsNameStaysOneName) {
  TestDir dir;
  MakeDescriptionInputs(dir);
  std::string text = kDescription;
  text.erase(text.find("\n[app my viewer]"));
  text.replace(text.find("[app tools]"), 11, "[app my tools]");
  std::string description = dir.Write(Native("d\\media.txt"), text);
  MkpkgResult r = Mkpkg({"medium", description, dir.path() + "out"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(ReadSetupIni(dir.path() + "out").AppNames, StringList{"my tools"});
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
