// Single-file installers: mkpkg bundle writes them, the program finds,
// checks and unpacks the medium appended to itself.
#include <gtest/gtest.h>

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_getFrameHeader
#include <zstd.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/appended_medium.h"
#include "install/archive_checksum.h"
#include "platform/env.h"
#include "platform/file_stream.h"
#include "sys/path_utils.h"
#include "sys/pe_image.h"
#include "fake_program.h"
#include "mkpkg_run.h"
#include "test_dir.h"
#include "test_util.h"
#include "tools/mkpkg/commands.h"

namespace {

// The exit status, with what went to the error stream in *err.
int MkpkgStatus(const std::vector<std::string>& args, std::string* err = nullptr) {
  MkpkgResult result = Mkpkg(args);
  if (err) *err = result.err;
  return result.status;
}

std::string Le(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

constexpr size_t kSecurityEntry = 0x40 + 24 + 112 + 4 * 8;

const char kSetupIni[] =
    "[locale]\n1=Next\n2=Cancel\n3=Finish\n4=Choose:\n5=Installing %\n6=Done.\n"
    "8=Group %\n9=Folder...\n\n[general]\napps=tools\n";
const char kToolsIni[] =
    "[data]\narc=tools.pkg\ndest=C:\\Tools\npgroup=Tools\n\n[links]\ncount=1\n"
    "data1=readme.txt\nname1=Read me\n";

struct Fixture {
  TestDir dir;
  std::string medium = dir.path() + "m";
  std::string bundle = dir.path() + "b.exe";

  Fixture() {
    dir.Write(Native("src\\readme.txt"), "read me");
    dir.Write(Native("m\\setup.exe"), FakeProgram());
    dir.Write(Native("m\\setup.ini"), kSetupIni);
    dir.Write(Native("m\\tools.ini"), kToolsIni);
    dir.Write(Native("m\\more\\notes.txt"), std::string(500, 'n'));
    EXPECT_EQ(MkpkgStatus({"pack", dir.path() + "src", JoinPath(medium, "tools.pkg")}), kExitOk);
  }
};

// Bundles of every coding: the old run-length ones must still unpack.
TEST(Bundle, UnpacksTheMediumBesideAProgramOfTheOriginalLength) {
  for (const char* coding : {"zstd", "rle", "lzma"}) {
    SCOPED_TRACE(coding);
    Fixture f;
    std::string err;
    ASSERT_EQ(MkpkgStatus({"bundle", "--coding", coding, f.medium, f.bundle}, &err), kExitOk)
        << err;
    const std::string bytes = f.dir.Read("b.exe");
    EXPECT_EQ(bytes.size() % 8, 0u);
    EXPECT_EQ(bytes.substr(0, FakeProgram().size()), FakeProgram());

    AppendedMedium medium;
    ASSERT_TRUE(FindAppendedMedium(f.bundle, &medium));
    EXPECT_EQ(medium.offset, static_cast<int64_t>(FakeProgram().size()));
    EXPECT_EQ(ProgramImageLength(f.bundle), medium.offset);
    FileStream file(f.bundle, FileMode::kOpenReadShared);
    CopyProgramImage(file, ProgramImageLength(f.bundle), f.dir.path() + "alone.exe");
    EXPECT_EQ(f.dir.Read("alone.exe"), FakeProgram());

    std::string out = f.dir.path() + "unpacked";
    Env::Default().CreateDirectories(out);
    StringList names = UnpackAppendedMedium(file, f.bundle, medium, out);
    EXPECT_EQ(names, (StringList{"more\\notes.txt", "setup.ini", "tools.ini", "tools.pkg"}));
    for (const std::string& name : names) {
      EXPECT_EQ(f.dir.Read(Native("unpacked\\" + name)), f.dir.Read(Native("m\\" + name))) << name;
    }
    RemoveUnpackedMedium(out);
    EXPECT_FALSE(Env::Default().DirectoryExists(out));
  }
}

// A Zstandard or LZMA archive of the medium is stored in the bundle as it
// is, behind the files that are coded, and so asks the single-file start for
// no more window than those files need; a run-length one is coded with the
// rest.
TEST(Bundle, StoresCodedArchivesAsTheyAre) {
  std::mt19937 gen(3);
  std::string noise;
  for (int i = 0; i < 300000; ++i) noise += static_cast<char>(gen());
  for (const char* coding : {"zstd", "lzma", "rle"}) {
    SCOPED_TRACE(coding);
    Fixture f;
    f.dir.Write(Native("src2\\data.bin"), noise);
    f.dir.Write(Native("src2\\readme.txt"), "read me");
    f.dir.Write(Native("m\\zz.txt"), "after the archive by name");
    ASSERT_EQ(MkpkgStatus({"pack", "--coding", coding, f.dir.path() + "src2",
                           JoinPath(f.medium, "tools.pkg")}),
              kExitOk);
    ASSERT_EQ(MkpkgStatus({"bundle", f.medium, f.bundle}), kExitOk);
    const std::string pkg = f.dir.Read(Native("m\\tools.pkg"));
    const std::string bytes = f.dir.Read("b.exe");
    const bool stored = std::string(coding) != "rle";
    // Raw blocks of 128 KiB, each behind its 3-byte header.
    if (stored) {
      EXPECT_NE(bytes.find(pkg.substr(0, 100000)), std::string::npos);
    }

    AppendedMedium medium;
    ASSERT_TRUE(FindAppendedMedium(f.bundle, &medium));
    ZSTD_frameHeader header;
    ASSERT_EQ(ZSTD_getFrameHeader(&header, bytes.data() + medium.offset, 18), 0u);
    if (stored) {
      EXPECT_EQ(header.windowSize, 128u * 1024);
    }
    FileStream file(f.bundle, FileMode::kOpenReadShared);
    std::string out = f.dir.path() + "unpacked";
    Env::Default().CreateDirectories(out);
    StringList names = UnpackAppendedMedium(file, f.bundle, medium, out);
    EXPECT_EQ(
        names,
        stored ? (StringList{"more\\notes.txt", "setup.ini", "tools.ini", "zz.txt", "tools.pkg"})
               : (StringList{"more\\notes.txt", "setup.ini", "tools.ini", "tools.pkg", "zz.txt"}));
    for (const std::string& name : names) {
      EXPECT_EQ(f.dir.Read(Native("unpacked\\" + name)), f.dir.Read(Native("m\\" + name))) << name;
    }
  }
}

TEST(Bundle, PlainProgramHasNoMedium) {
  TestDir dir;
  std::string program = dir.Write("setup.exe", FakeProgram());
  AppendedMedium medium;
  EXPECT_FALSE(FindAppendedMedium(program, &medium));
  EXPECT_EQ(ProgramImageLength(program), static_cast<int64_t>(FakeProgram().size()));
}

// Every byte after the program, the padding and both trailer markers
// included, is covered: changed, the bundle is refused as damaged.
TEST(Bundle, AnyChangedByteAfterTheProgramIsDamage) {
  Fixture f;
  ASSERT_EQ(MkpkgStatus({"bundle", f.medium, f.bundle}), kExitOk);
  const std::string good = f.dir.Read("b.exe");
  for (size_t at = FakeProgram().size(); at < good.size(); ++at) {
    std::string damaged = good;
    damaged[at] = static_cast<char>(damaged[at] ^ (at % 2 ? 0x01 : 0xA5));
    std::string path = f.dir.Write("d.exe", damaged);
    AppendedMedium medium;
    EXPECT_EQ(ErrorOf([&] { FindAppendedMedium(path, &medium); }),
              "the archive " + path + " is damaged")
        << "byte " << at;
  }
}

// Signing appends a certificate table and records it in the security
// directory; the medium is then found just before the table.
TEST(Bundle, SignedBundleIsFoundBeforeItsCertificateTable) {
  Fixture f;
  ASSERT_EQ(MkpkgStatus({"bundle", f.medium, f.bundle}), kExitOk);
  std::string bytes = f.dir.Read("b.exe");
  const int64_t end = static_cast<int64_t>(bytes.size());
  std::string table = Le(24, 4) + Le(0x0200, 2) + Le(0x0002, 2) + std::string(16, '\x5a');
  std::string signed_bytes = bytes + table;
  signed_bytes.replace(kSecurityEntry, 8, Le(static_cast<uint64_t>(end), 4) + Le(table.size(), 4));
  std::string path = f.dir.Write("signed.exe", signed_bytes);

  AppendedMedium medium;
  FileStream file(path, FileMode::kOpenReadShared);
  ASSERT_TRUE(FindAppendedMedium(file, path, &medium));
  EXPECT_EQ(medium.offset, static_cast<int64_t>(FakeProgram().size()));
  std::string out = f.dir.path() + "u";
  Env::Default().CreateDirectories(out);
  EXPECT_EQ(UnpackAppendedMedium(file, path, medium, out).size(), 4u);
  EXPECT_EQ(f.dir.Read(Native("u\\tools.ini")), kToolsIni);

  // The program copied out of it is plain again: no security directory,
  // and the checksum of the result.
  CopyProgramImage(file, medium.offset, f.dir.path() + "alone.exe");
  std::string expected = FakeProgram();
  expected.replace(0x40 + 24 + 64, 4, Le(PeChecksum(FakeProgram(), 0x40 + 24 + 64), 4));
  EXPECT_EQ(f.dir.Read("alone.exe"), expected);

  // Without the directory entry the trailer is not at the end: a plain file.
  std::string unrecorded = bytes + table;
  EXPECT_FALSE(FindAppendedMedium(f.dir.Write("u.exe", unrecorded), &medium));
  // mkpkg refuses to bundle a signed program: its signature would break.
  f.dir.Write(Native("m\\setup.exe"), FakeProgram());
  std::string signed_program = FakeProgram() + table;
  signed_program.replace(kSecurityEntry, 8, Le(FakeProgram().size(), 4) + Le(table.size(), 4));
  std::string err;
  EXPECT_EQ(MkpkgStatus({"bundle", "--setup", f.dir.Write("s.exe", signed_program), f.medium,
                   f.dir.path() + "x.exe"},
                  &err),
            kExitFailure);
  EXPECT_NE(err.find("is signed"), std::string::npos) << err;
}

// What was checked is what is unpacked: a file put in the bundle's place
// after the check changes nothing, as both read through one open stream.
TEST(Bundle, UnpacksFromTheStreamThatWasChecked) {
  Fixture f;
  ASSERT_EQ(MkpkgStatus({"bundle", f.medium, f.bundle}), kExitOk);
  const std::string other(f.dir.Read("b.exe").size(), 'x');
  FileStream file(f.bundle, FileMode::kOpenReadShared);
  AppendedMedium medium;
  ASSERT_TRUE(FindAppendedMedium(file, f.bundle, &medium));

  // Windows refuses to delete a file held open without delete sharing;
  // elsewhere the name now leads to other bytes.
  if (Env::Default().RemoveFile(f.bundle)) f.dir.Write("b.exe", other);

  std::string out = f.dir.path() + "u";
  Env::Default().CreateDirectories(out);
  EXPECT_EQ(UnpackAppendedMedium(file, f.bundle, medium, out),
            (StringList{"more\\notes.txt", "setup.ini", "tools.ini", "tools.pkg"}));
  EXPECT_EQ(f.dir.Read(Native("u\\setup.ini")), kSetupIni);
}

// A payload built by hand: the program, a sealed archive, the trailer.
std::string HandBundle(const std::string& layout_coded) {
  std::string archive =
      layout_coded + ChecksumPacket(static_cast<int64_t>(layout_coded.size()),
                                    Crc64::Of(layout_coded.data(), layout_coded.size()));
  std::string program = FakeProgram();
  std::string pad((8 - (program.size() + archive.size() + kBundleTrailerSize) % 8) % 8, '\0');
  Crc64::Digest d = Crc64::Of(archive.data(), archive.size());
  return program + archive + pad +
         BundleTrailer(static_cast<int64_t>(program.size()), static_cast<int64_t>(archive.size()),
                       std::string(d.begin(), d.end()));
}

std::string LiteralLayout(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string plain = Le(files.size(), 4);
  for (const auto& f : files) plain += Le(f.first.size(), 4) + f.first;
  for (const auto& f : files) plain += Le(f.second.size(), 4) + f.second;
  std::string coded;
  for (size_t at = 0; at < plain.size(); at += 100) {
    std::string piece = plain.substr(at, 100);
    coded += static_cast<char>(piece.size()) + piece;
  }
  return coded;
}

TEST(Bundle, UnsafeOrForeignNamesAreRefusedBeforeAnythingIsUnpacked) {
  const struct {
    const char* name;
    const char* message_part;
  } cases[] = {
      {"..\\escape.txt", "Unsafe file name in archive"},
      {"C:\\Windows\\evil.dll", "Unsafe file name in archive"},
      {"SETUP.EXE", "brings its own SETUP.EXE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDir dir;
    std::string path =
        dir.Write("b.exe", HandBundle(LiteralLayout({{"setup.ini", "[general]"}, {c.name, "x"}})));
    AppendedMedium medium;
    FileStream file(path, FileMode::kOpenReadShared);
    ASSERT_TRUE(FindAppendedMedium(file, path, &medium));
    std::string out = dir.path() + "u";
    Env::Default().CreateDirectories(out);
    EXPECT_NE(ErrorOf([&] { UnpackAppendedMedium(file, path, medium, out); }).find(c.message_part),
              std::string::npos);
    std::vector<DirEntry> left;
    Env::Default().ListDirectory(out, &left);
    for (const DirEntry& e : left) EXPECT_TRUE(e.name == "." || e.name == "..") << e.name;
  }
}

TEST(Bundle, RefusesWhatWouldNotMakeAWorkingBundle) {
  Fixture f;
  std::string err;
  // A program that already carries a medium.
  ASSERT_EQ(MkpkgStatus({"bundle", f.medium, f.bundle}), kExitOk);
  EXPECT_EQ(MkpkgStatus({"bundle", "--setup", f.bundle, f.medium, f.dir.path() + "x.exe"}, &err),
            kExitFailure);
  EXPECT_EQ(err, "mkpkg: " + f.bundle + " already carries a medium\n");
  // Not a program at all.
  EXPECT_EQ(
      MkpkgStatus({"bundle", "--setup", f.dir.Write("t.exe", "text"), f.medium, f.dir.path() + "x.exe"},
            &err),
      kExitFailure);
  EXPECT_EQ(err, "mkpkg: --setup: " + f.dir.path() + "t.exe is not a Windows program\n");
  // A medium with a mistake: the check's lines, and no output file.
  f.dir.Write(Native("m\\tools.ini"), "[data]\narc=tools.pkg\n");
  EXPECT_EQ(MkpkgStatus({"bundle", f.medium, f.dir.path() + "x.exe"}, &err), kExitFailure);
  EXPECT_NE(err.find("\n  tools.ini: [data] dest: missing"), std::string::npos) << err;
  EXPECT_FALSE(Env::Default().FileExists(f.dir.path() + "x.exe"));
}

// The bundle never overwrites what it is made of: its program, or any file
// of the medium (which would also be packed into itself).
TEST(Bundle, RefusesAnOutputThatIsItsOwnInput) {
  Fixture f;
  const std::string program = f.dir.Write("prog.exe", FakeProgram());
  f.dir.Write(Native("m\\old.exe"), "an older bundle");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"bundle", f.medium, JoinPath(f.medium, "setup.exe")},
       "mkpkg: the output " + f.medium + "/setup.exe lies inside the medium " + f.medium},
      {{"bundle", f.medium, f.medium + "/more/../old.exe"},
       "mkpkg: the output " + f.medium + "/more/../old.exe lies inside the medium " + f.medium},
      {{"bundle", "--setup", program, f.medium, program},
       "mkpkg: the output " + program + " is the input " + program},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::string err;
    EXPECT_EQ(MkpkgStatus(c.args, &err), kExitFailure);
#ifndef _WIN32
    EXPECT_EQ(err.compare(0, c.message.size(), c.message), 0) << err;
#endif
    EXPECT_EQ(f.dir.Read(Native("m\\setup.exe")), FakeProgram());
    EXPECT_EQ(f.dir.Read(Native("m\\old.exe")), "an older bundle");
    EXPECT_EQ(f.dir.Read("prog.exe"), FakeProgram());
  }
}

TEST(Bundle, CommandLineTailIsPassedOnUnchanged) {
  const struct {
    const char* line;
    const char* tail;
  } cases[] = {
      {"setup.exe", ""},
      {"setup.exe /uninstall \"C:\\a b\\install.log\"", " /uninstall \"C:\\a b\\install.log\""},
      {"\"C:\\My Media\\setup.exe\" /x", " /x"},
      {"\"C:\\My Media\\setup.exe\"", ""},
      {"\"unclosed quote", ""},
      {"setup.exe\t  two  blanks", "\t  two  blanks"},
      // Every code up to 32 is a blank, as when the parameters are split.
      {"setup.exe\x01/quiet", "\x01/quiet"},
      {"setup.exe\n/quiet", "\n/quiet"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandLineTail(c.line), c.tail) << c.line;
}

}  // namespace
