// The setup program a medium gets must be a windowed Windows program for
// x86 or x64: anything else makes a medium whose installer never starts.
// medium (by --setup or the description), check and bundle refuse it alike,
// naming the file.
#include <gtest/gtest.h>

#include <string>

#include "fake_program.h"
#include "mkpkg_run.h"
#include "platform/env.h"
#include "test_dir.h"
#include "tools/mkpkg/commands.h"

namespace {

const char kDescription[] =
    "[setup]\nprogram = %s\nnext = Next\ncancel = Cancel\nfinish = Finish\nchoose = Choose:\n"
    "installing = Installing %\ncomplete = Done.\nshortcuts = Group %\nfolder = Folder...\n"
    "[app tools]\nfiles = files\ndest = C:\\Tools\ngroup = Tools\n";

std::string Description(const std::string& program) {
  std::string text = kDescription;
  text.replace(text.find("%s"), 2, program);
  return text;
}

FakePe With(uint16_t machine, uint16_t characteristics, uint16_t subsystem) {
  FakePe pe;
  pe.machine = machine;
  pe.characteristics = characteristics;
  pe.subsystem = subsystem;
  return pe;
}

TEST(SetupProgram, WhatIsNoWindowedProgramIsRefusedByEveryVerb) {
  const struct {
    const char* kind;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"a text file", "read me\n", "is not a Windows program"},
      {"a Linux program",
       "\x7f"
       "ELF" +
           std::string(124, '\2'),
       "is not a Windows program"},
      {"an MZ header without PE headers", "MZ" + std::string(200, '\0'),
       "is not a Windows program"},
      {"a DLL", FakeProgram(With(0x8664, 0x2022, 2)), "is a DLL, not a program"},
      {"a console program", FakeProgram(With(0x8664, 0x22, 3)),
       "is a console program, not the setup program"},
      {"an ARM64 program", FakeProgram(With(0xaa64, 0x22, 2)),
       "is a Windows program for another processor than x86 or x64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TestDir dir;
    dir.Write(Native("d\\files\\readme.txt"), "read me");
    const std::string bad = dir.Write(Native("d\\bad.exe"), c.bytes);
    const std::string good = dir.Write(Native("d\\good.exe"), FakeProgram());
    const std::string reason = std::string(" ") + c.reason;

    // medium, the program given by --setup: the option's fault.
    const std::string description = dir.Write(Native("d\\good.medium"), Description("good.exe"));
    MkpkgResult r = Mkpkg({"medium", "--setup", bad, description, dir.path() + "o1"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err, "mkpkg: --setup: " + bad + reason + "\n");
    // medium, the program named by the description.
    const std::string bad_description = dir.Write(Native("d\\bad.medium"), Description("bad.exe"));
    r = Mkpkg({"medium", bad_description, dir.path() + "o2"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find(bad_description + ": [setup] program: " + bad + reason), std::string::npos)
        << r.err;
    EXPECT_FALSE(Env::Default().DirectoryExists(dir.path() + "o1"));
    EXPECT_FALSE(Env::Default().DirectoryExists(dir.path() + "o2"));

    // check and bundle, on a sound medium whose setup.exe is then replaced.
    const std::string medium = dir.path() + "m";
    ASSERT_EQ(Mkpkg({"medium", description, medium}).status, kExitOk);
    r = Mkpkg({"bundle", "--setup", bad, medium, dir.path() + "b1.exe"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err, "mkpkg: --setup: " + bad + reason + "\n");
    dir.Write(Native("m\\setup.exe"), c.bytes);
    r = Mkpkg({"check", medium});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.out, "setup.exe:" + reason + "\n");
    r = Mkpkg({"bundle", medium, dir.path() + "b2.exe"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("\n  setup.exe:" + reason), std::string::npos) << r.err;
    EXPECT_FALSE(Env::Default().FileExists(dir.path() + "b1.exe"));
    EXPECT_FALSE(Env::Default().FileExists(dir.path() + "b2.exe"));
  }
}

}  // namespace
