#include "tools/mkpkg/default_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fake_program.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "test_dir.h"
#include "tools/mkpkg_run.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(DefaultProgram, PlacesFollowMkpkgsOwnLocation) {
  struct Case {
    const char* mkpkg;
    const char* beside;
    const char* in_share;
    const char* in_tree;
  } cases[] = {
      {"/src/app/build/native/bin/mkpkg", "/src/app/build/native/bin/setup-x64.exe",
       "/src/app/build/native/share/setup-tools/setup-x64.exe",
       "/src/app/build/release/setup-x64.exe"},
      {"C:\\tools\\build\\win64\\bin\\mkpkg.exe", "C:\\tools\\build\\win64\\bin\\setup-x64.exe",
       "C:\\tools\\build\\win64\\share\\setup-tools\\setup-x64.exe",
       "C:\\tools\\build\\release\\setup-x64.exe"},
      // The .deb's place.
      {"/usr/bin/mkpkg", "/usr/bin/setup-x64.exe", "/usr/share/setup-tools/setup-x64.exe",
       "/release/setup-x64.exe"},
      // Too shallow for a build tree: the search stays at the root.
      {"/bin/mkpkg", "/bin/setup-x64.exe", "/share/setup-tools/setup-x64.exe",
       "/release/setup-x64.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mkpkg);
    EXPECT_EQ(DefaultProgramBeside(c.mkpkg), c.beside);
    EXPECT_EQ(DefaultProgramInShare(c.mkpkg), c.in_share);
    EXPECT_EQ(DefaultProgramInBuildTree(c.mkpkg), c.in_tree);
  }
}

TEST(DefaultProgram, FoundBesideMkpkgFirstThenInShareThenInTheBuildTree) {
  TestDir dir;
  const std::string mkpkg = dir.Write(Native("build\\native\\bin\\mkpkg"), "");
  const std::string in_tree = dir.Write(Native("build\\release\\setup-x64.exe"), "MZ small");
  EXPECT_EQ(FindDefaultProgram(mkpkg), in_tree);
  const std::string in_share =
      dir.Write(Native("build\\native\\share\\setup-tools\\setup-x64.exe"), "MZ share");
  EXPECT_EQ(FindDefaultProgram(mkpkg), in_share);
  const std::string beside = dir.Write(Native("build\\native\\bin\\setup-x64.exe"), "MZ beside");
  EXPECT_EQ(FindDefaultProgram(mkpkg), beside);
}

TEST(DefaultProgram, MissingProgramNamesEveryPlaceAndTheWayOut) {
  TestDir dir;
  const std::string mkpkg = dir.Write(Native("build\\native\\bin\\mkpkg"), "");
  try {
    FindDefaultProgram(mkpkg);
    FAIL() << "no error";
  } catch (const Exception& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find(DefaultProgramBeside(mkpkg)), std::string::npos) << text;
    EXPECT_NE(text.find(DefaultProgramInShare(mkpkg)), std::string::npos) << text;
    EXPECT_NE(text.find(DefaultProgramInBuildTree(mkpkg)), std::string::npos) << text;
    EXPECT_NE(text.find("scripts/build-release.sh"), std::string::npos) << text;
    EXPECT_NE(text.find("--setup PATH"), std::string::npos) << text;
  }
}

// The same search through `mkpkg medium` itself, for a description that
// names no program. Where this test program runs, the release program may
// or may not be built: either it lands on the medium, or the error names
// where it was looked for.
TEST(DefaultProgram, MediumWithoutProgramTakesIt) {
  TestDir dir;
  dir.Write(Native("d\\files\\readme.txt"), "read me");
  const std::string description = dir.Write(
      Native("d\\media.txt"),
      "[setup]\nnext = Next\ncancel = Cancel\nfinish = Finish\nchoose = Choose:\n"
      "installing = Installing %\ncomplete = Done.\nshortcuts = Group %\nfolder = Folder...\n"
      "[app tools]\nfiles = files\ndest = C:\\Tools\ngroup = Tools\n");
  const std::string self = Env::Default().ExePath();
  MkpkgResult r = Mkpkg({"medium", description, dir.path() + "out"});
  try {
    const std::string program = FindDefaultProgram(self);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(dir.Read(Native("out\\setup.exe")), ReadFile(program));
  } catch (const Exception& e) {
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find(std::string("[setup] program: ") + e.what()), std::string::npos) << r.err;
  }
}

// A per-user medium whose setup.exe asks for an administrator (made by
// hand, or from a description that named such a program) is bundled with
// the per-user program of the same processor: either that lands in the
// bundle and is named, or the error names where it was looked for.
TEST(DefaultProgram, BundleOfAPerUserMediumTakesThePerUserProgram) {
  const struct {
    uint16_t machine;
    const char* variant;
  } cases[] = {{0x8664, kDefaultUserProgramName}, {0x14c, kUserProgramNameX86}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    TestDir dir;
    FakePe pe;
    pe.machine = c.machine;
    dir.Write(Native("src\\readme.txt"), "read me");
    dir.Write(Native("m\\setup.exe"),
              FakeProgram(pe) + "<requestedExecutionLevel level=\"requireAdministrator\"/>");
    dir.Write(Native("m\\setup.ini"),
              "[locale]\n1=Next\n2=Cancel\n3=Finish\n4=Choose:\n5=Installing %\n6=Done.\n"
              "8=Group %\n9=Folder...\n\n[general]\napps=tools\nscope=user\n");
    dir.Write(Native("m\\tools.ini"), "[data]\narc=tools.pkg\ndest=Tools\npgroup=Tools\n");
    ASSERT_EQ(Mkpkg({"pack", dir.path() + "src", dir.path() + Native("m\\tools.pkg")}).status,
              kExitOk);
    MkpkgResult r = Mkpkg({"bundle", dir.path() + "m", dir.path() + "out.exe"});
    try {
      const std::string program = FindDefaultProgram(Env::Default().ExePath(), c.variant);
      ASSERT_EQ(r.status, kExitOk) << r.err;
      EXPECT_EQ(
          ReadFile(dir.path() + "out.exe").compare(0, ReadFile(program).size(), ReadFile(program)),
          0);
      EXPECT_EQ(r.out.find("setup program for installations per user: " + program + "\n"), 0u)
          << r.out;
    } catch (const Exception& e) {
      EXPECT_EQ(r.status, kExitFailure);
      EXPECT_NE(r.err.find("asks for an administrator, and the program for per-user media: " +
                           std::string(e.what())),
                std::string::npos)
          << r.err;
      EXPECT_FALSE(Env::Default().FileExists(dir.path() + "out.exe"));
    }
  }
}

}  // namespace

namespace {

// A --setup program that does not exist is the option's fault, said before
// the description or the medium is looked at (both are broken here: their
// problems would bury it), and nothing is written.
TEST(SetupOption, MissingProgramIsTheOptionsFault) {
  TestDir dir;
  const std::string missing = dir.path() + "no-setup.exe";
  const std::string description = dir.Write("broken.medium", "[setup]\nnext = Next\n");
  Env::Default().CreateDirectories(dir.path() + "empty");
  const struct {
    const char* verb;
    std::string input;
    std::string output;
  } cases[] = {
      {"medium", description, dir.path() + "out"},
      {"bundle", dir.path() + "empty", dir.path() + "out.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb);
    MkpkgResult r = Mkpkg({c.verb, "--setup", missing, c.input, c.output});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err, "mkpkg: --setup: " + missing + " not found\n");
    EXPECT_FALSE(Env::Default().FileExists(c.output) || Env::Default().DirectoryExists(c.output));
  }
}

}  // namespace
