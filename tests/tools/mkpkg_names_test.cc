// What mkpkg refuses to pack: names Windows cannot hold, links (unless
// asked to follow them), and files that change while they are read.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_program.h"
#include "install/bytes.h"
#include "memory_stream.h"
#include "mkpkg_run.h"
#include "platform/file_stream.h"
#include "test_dir.h"
#include "test_util.h"
#include "tools/mkpkg/package_writer.h"

namespace {

#ifndef _WIN32
// Each tree is refused, the message naming the files, and no archive is
// left. Files are made directly: the program's own file layer would read
// '\' as a folder, and names that differ only in case need a POSIX folder.
TEST(MkpkgNames, PackRefusesNamesWindowsCannotHoldNamingThem) {
  const struct {
    std::vector<std::string> files;  // '/' between folders
    std::string message;             // after "mkpkg: "
  } cases[] = {
      {{"README.TXT", "Readme.txt"},
       "Cannot pack \"README.TXT\" and \"Readme.txt\": they are one file on Windows, which "
       "ignores letter case and dots and blanks at the end of names"},
      {{"a.txt", "a.txt."}, "Cannot pack \"a.txt\" and \"a.txt.\": they are one file on Windows"},
      {{"a.txt", "a.txt "}, "Cannot pack \"a.txt\" and \"a.txt \": they are one file on Windows"},
      {{"Docs", "docs/x.txt"},
       "Cannot pack \"Docs\" and \"docs\\x.txt\": the one is a file, the other needs a folder"},
      {{"nul"}, "Cannot pack \"nul\": \"nul\" is a reserved device name of Windows"},
      {{"docs/aux.txt"}, "Cannot pack \"docs\\aux.txt\": \"aux.txt\" is a reserved device name"},
      {{"COM1/x.txt"}, "Cannot pack \"COM1\": \"COM1\" is a reserved device name"},
      {{"LPT3.log"}, "Cannot pack \"LPT3.log\": \"LPT3.log\" is a reserved device name"},
      {{"a<b>"}, "Cannot pack \"a<b>\": it contains '<', which Windows does not allow in names"},
      {{"why?"}, "Cannot pack \"why?\": it contains '?'"},
      {{"say \"hi\""}, "Cannot pack \"say \"hi\"\": it contains '\"'"},
      {{"a|b"}, "Cannot pack \"a|b\": it contains '|'"},
      {{"*"}, "Cannot pack \"*\": it contains '*'"},
      {{std::string(200, 'd') + "/" + std::string(60, 'f')},
       "Cannot pack \"" + std::string(60, 'd') + "..." + std::string(36, 'f') +
           "\": the name is 261 characters long; setup installs at most 256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files[0]);
    TestDir dir;
    dir.Write("src/ok.txt", "ok");
    for (const std::string& file : c.files) {
      const std::string path = dir.path() + "src/" + file;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      std::ofstream(path) << "x";
    }
    MkpkgResult r = Mkpkg({"pack", dir.path() + "src", dir.path() + "p.pkg"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err.substr(0, 7 + c.message.size()), "mkpkg: " + c.message) << r.err;
    EXPECT_FALSE(dir.Exists("p.pkg"));
  }
}

// An archive made elsewhere with such names is called damaged by the
// verbs that read it, as setup refuses it.
TEST(MkpkgNames, ReadersRefuseArchivesWithNamesOfOneFile) {
  TestDir dir;
  const std::string archive =
      dir.Write("p.pkg", LiteralPackets(ArchiveLayout({{"Readme.txt", "1"}, {"README.TXT", "2"}})));
  for (const char* verb : {"list", "verify"}) {
    MkpkgResult r = Mkpkg({verb, archive});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_EQ(r.err, "mkpkg: " + archive +
                         " is not a package archive, or is damaged (Unsafe file names in archive: "
                         "\"Readme.txt\" and \"README.TXT\": they are one file on Windows, which "
                         "ignores letter case and dots and blanks at the end of names)\n");
  }
}

// A link in the tree could bring in any file of the machine.
TEST(MkpkgNames, LinksAreRefusedUnlessFollowed) {
  TestDir dir;
  dir.Write("src/a.txt", "a");
  const std::string secret = dir.Write("outside/secret.txt", "not for the package");
  ASSERT_EQ(::symlink(secret.c_str(), (dir.path() + "src/b.txt").c_str()), 0);
  const std::string out = dir.path() + "p.pkg";

  MkpkgResult refused = Mkpkg({"pack", dir.path() + "src", out});
  EXPECT_EQ(refused.status, kExitFailure);
  EXPECT_EQ(refused.err,
            "mkpkg: Cannot pack \"b.txt\": it is a link; --follow-links packs what links to "
            "files point to\n");
  EXPECT_FALSE(dir.Exists("p.pkg"));

  MkpkgResult followed = Mkpkg({"pack", "--follow-links", dir.path() + "src", out});
  ASSERT_EQ(followed.status, kExitOk) << followed.err;
  ASSERT_EQ(Mkpkg({"extract", out, dir.path() + "x"}).status, kExitOk);
  EXPECT_EQ(dir.Read("x/b.txt"), "not for the package");

  // The option is a switch: no value, and only on the verbs that walk trees.
  EXPECT_EQ(Mkpkg({"pack", "--follow-links=yes", dir.path() + "src", out}).status, kExitUsage);
  EXPECT_EQ(Mkpkg({"list", "--follow-links", out}).status, kExitUsage);
  // A link to a folder stays refused: it could lead round in a circle.
  ASSERT_EQ(::symlink((dir.path() + "outside").c_str(), (dir.path() + "src/d").c_str()), 0);
  MkpkgResult folder = Mkpkg({"pack", "--follow-links", dir.path() + "src", out});
  EXPECT_EQ(folder.status, kExitFailure);
  EXPECT_EQ(folder.err, "mkpkg: Cannot pack \"d\": the folder is a link\n");
}

// medium packs its applications' folders as pack does, and takes the same
// switch.
TEST(MkpkgNames, MediumRefusesLinksUnlessFollowed) {
  TestDir dir;
  dir.Write("d/setup.exe", FakeProgram());
  dir.Write("d/src/a.txt", "a");
  const std::string secret = dir.Write("outside/secret.txt", "secret");
  ASSERT_EQ(::symlink(secret.c_str(), (dir.path() + "d/src/b.txt").c_str()), 0);
  const std::string description = dir.Write(
      "d/media.txt",
      "[setup]\nprogram = setup.exe\nnext = Next\ncancel = Cancel\nfinish = Finish\n"
      "choose = Choose:\ninstalling = Installing %\ncomplete = Done.\nshortcuts = Group %\n"
      "folder = Folder...\n[app tools]\nfiles = src\ndest = C:\\Tools\ngroup = Tools\n");

  MkpkgResult refused = Mkpkg({"medium", description, dir.path() + "out"});
  EXPECT_EQ(refused.status, kExitFailure);
  EXPECT_NE(refused.err.find("Cannot pack \"b.txt\": it is a link"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(dir.Exists("out"));

  MkpkgResult followed = Mkpkg({"medium", "--follow-links", description, dir.path() + "out"});
  ASSERT_EQ(followed.status, kExitOk) << followed.err;
  ASSERT_EQ(Mkpkg({"extract", dir.path() + "out/tools.pkg", dir.path() + "x"}).status, kExitOk);
  EXPECT_EQ(dir.Read("x/b.txt"), "secret");
}

// A file that grows or shrinks while it is read fails the packing and is
// named, with both codings: the size written before its body would be
// wrong, and a grown file would be cut short without a word.
TEST(MkpkgNames, FileThatChangesWhilePackedFailsNamingIt) {
  for (ArchiveCoding coding : {ArchiveCoding::kZstd, ArchiveCoding::kRunLength}) {
    for (bool grows : {true, false}) {
      SCOPED_TRACE(std::string(grows ? "grows" : "shrinks") +
                   (coding == ArchiveCoding::kZstd ? ", Zstandard" : ", run-length"));
      TestDir dir;
      const std::string big = dir.Write("src/big.bin", std::string(3 << 20, 'b'));
      dir.Write("src/small.txt", "small");
      PackCoding how;
      how.coding = coding;
      how.level = 1;
      MemoryStream coded;
      bool changed = false;
      // After the first chunk of the body is read, while the rest waits.
      auto change = [&](int64_t, int64_t) {
        if (changed) return;
        changed = true;
        if (grows) {
          std::ofstream(big, std::ios::app) << "more";
        } else {
          std::filesystem::resize_file(big, 1 << 20);
        }
      };
      const std::string error = ErrorOf([&] {
        WritePackage(dir.path() + "src", {"big.bin", "small.txt"}, coded, change, how);
      });
      EXPECT_EQ(error, big + " changed its size while it was packed (3145728 bytes at first, " +
                           (grows ? "more" : "1048576") +
                           " now); pack it again when nothing writes to it");
    }
  }
}
#endif

}  // namespace
