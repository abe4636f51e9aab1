// mkpkg check and mkpkg medium: a hand-made medium with one mistake at a
// time, and media built from description files.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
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
  dir.Write(Native("m\\setup.exe"), "MZ program");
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
         return "tools.ini: [data] arc: the archive " + JoinPath(d.path() + "m", "tools.pkg") +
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
      {"shortcut target not in the archive",
       edit("m\\tools.ini", "data1=README.TXT", "data1=readme.exe"),
       fixed("tools.ini: [links] data1: shortcut target \"readme.exe\" is not among the files of "
             "tools.pkg\n")},
      {"unsafe shortcut name", edit("m\\tools.ini", "name1=Read me", "name1=C:\\Read me"),
       fixed("tools.ini: [links] name1: unsafe shortcut name \"C:\\Read me\" (" +
             UnsafeRelativePathReason("C:\\Read me") + ")\n")},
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
  dir.Write(Native("d\\setup.exe"), "MZ program");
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
  EXPECT_EQ(dir.Read(Native("out\\setup.exe")), "MZ program");
  EXPECT_EQ(dir.Read(Native("out\\logo.bmp")), SmallBitmap());
  EXPECT_EQ(
      dir.Read(Native("out\\setup.ini")),
      "[locale]\r\n1=Next\r\n2=Cancel\r\n3=Finish\r\n4=Choose:\r\n5=Installing %\r\n"
      "6=Done.\r\n8=Group %\r\n9=Folder...\r\n\r\n[general]\r\napps=tools, \"my viewer\"\r\n");
  EXPECT_EQ(dir.Read(Native("out\\tools.ini")),
            "[data]\r\narc=tools.pkg\r\ndest=C:\\Program Files\\Tools\r\npgroup=Tools\r\n\r\n"
            "[links]\r\ncount=2\r\ndata1=readme.txt\r\nname1=Read me\r\n"
            "data2=docs/guide.txt\r\nname2=Guide\r\n");
  EXPECT_EQ(dir.Read(Native("out\\my viewer.ini")),
            "[data]\r\narc=viewer.pkg\r\ndest=C:\\Viewer\r\npgroup=My, Viewer\r\n\r\n"
            "[links]\r\ncount=0\r\n");
  ASSERT_EQ(Mkpkg({"extract", JoinPath(out, "tools.pkg"), dir.path() + "x"}).status, kExitOk);
  EXPECT_EQ(dir.Read(Native("x\\docs\\guide.txt")), "guide");
  EXPECT_EQ(Mkpkg({"verify", JoinPath(out, "viewer.pkg")}).out,
            "OK: 1 files, 4 bytes\nchecksum: intact\n");
}

struct DescriptionCase {
  const char* mistake;
  const char* from;
  const char* to;
  const char* problem;  // the line after "<description>: "
};

TEST(MkpkgMedium, RefusesAFaultyDescriptionBeforeWritingAnything) {
  const DescriptionCase cases[] = {
      {"a text missing", "finish = Finish\n", "", "[setup] finish is missing"},
      {"an unknown key", "group = Tools\n", "group = Tools\ngruop = x\n",
       "line 18: unknown key \"gruop\" in [app tools]"},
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
    EXPECT_NE(r.err.find("problem"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\n  " + description + ": " + c.problem), std::string::npos) << r.err;
    EXPECT_FALSE(Env::Default().DirectoryExists(dir.path() + "out"));
  }
}

TEST(MkpkgMedium, SetupOptionReplacesTheProgramAndAFullFolderIsRefused) {
  TestDir dir;
  MakeDescriptionInputs(dir);
  std::string description = dir.Write(Native("d\\media.txt"), kDescription);
  std::string other = dir.Write("built-setup.exe", "MZ built");
  ASSERT_EQ(Mkpkg({"medium", "--setup", other, description, dir.path() + "out"}).status, kExitOk);
  EXPECT_EQ(dir.Read(Native("out\\setup.exe")), "MZ built");

  MkpkgResult again = Mkpkg({"medium", description, dir.path() + "out"});
  EXPECT_EQ(again.status, kExitFailure);
  EXPECT_EQ(again.err, "mkpkg: The folder " + dir.path() +
                           "out is not empty; the medium needs a new folder\n");
  EXPECT_EQ(dir.Read(Native("out\\setup.exe")), "MZ built");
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

}  // namespace
