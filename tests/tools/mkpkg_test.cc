#include "tools/mkpkg/commands.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "memory_stream.h"
#include "platform/env.h"
#include "platform/file_stream.h"
#include "stream/archive_coding.h"
#include "sys/stream_io.h"
#include "mkpkg_run.h"
#include "test_dir.h"
#include "tools/mkpkg/rle_encoder.h"

namespace {


// Writes a coded archive with exactly these decoded bytes.
void WriteCoded(const std::string& path, const std::string& decoded) {
  FileStream file(path, FileMode::kCreate);
  RleEncodeStream encoder(file);
  encoder.WriteBuffer(decoded.data(), static_cast<int32_t>(decoded.size()));
  encoder.Finish();
  file.Close();
}

std::string Layout(const std::vector<std::pair<std::string, std::string>>& files) {
  MemoryStream s;
  WriteInt32(s, static_cast<int32_t>(files.size()));
  for (const auto& f : files) WriteCountedString(s, f.first);
  for (const auto& f : files) {
    WriteInt32(s, static_cast<int32_t>(f.second.size()));
    s.WriteBuffer(f.second.data(), static_cast<int32_t>(f.second.size()));
  }
  return s.bytes();
}

std::string Native(std::string name) {
#ifndef _WIN32
  for (char& c : name) c = c == '\\' ? '/' : c;
#endif
  return name;
}

TEST(Mkpkg, PackThenExtractReproducesRandomTrees) {
  for (const char* coding : {"zstd", "lzma"}) {
    SCOPED_TRACE(coding);
    std::mt19937 rng(9);
    for (int round = 0; round < 3; ++round) {
      TestDir dir;
      std::vector<std::pair<std::string, std::string>> files;
      int count = 1 + static_cast<int>(rng() % 12);
      for (int k = 0; k < count; ++k) {
        std::string name = "f" + std::to_string(k) + ".bin";
        for (int depth = static_cast<int>(rng() % 4); depth > 0; --depth) {
          name = "d" + std::to_string(rng() % 3) + "\\" + name;
        }
        std::string body;
        size_t size = k == 0 ? 0 : rng() % 3 == 0 ? rng() % 5 : rng() % 70000;
        while (body.size() < size) {
          size_t run = rng() % 2 ? 1 : 1 + rng() % 400;  // runs beyond 127
          body.append(std::min(run, size - body.size()), static_cast<char>(rng()));
        }
        dir.Write(Native("src\\" + name), body);
        files.push_back({name, body});
      }
      std::string archive = dir.path() + "p.pkg";
      ASSERT_EQ(Mkpkg({"pack", "--coding", coding, dir.path() + "src", archive}).status, kExitOk);
      MkpkgResult extracted = Mkpkg({"extract", archive, dir.path() + "out"});
      ASSERT_EQ(extracted.status, kExitOk) << extracted.err;
      for (const auto& [name, body] : files) {
        EXPECT_EQ(dir.Read(Native("out\\" + name)), body) << name;
      }
      EXPECT_EQ(Mkpkg({"verify", archive}).status, kExitOk);
    }
  }
}

TEST(Mkpkg, PackedArchivesCarryAChecksumThatVerifyChecks) {
  for (const char* coding : {"rle", "zstd", "lzma"}) {
    SCOPED_TRACE(coding);
    TestDir dir;
    dir.Write(Native("src\\a.txt"), std::string(1000, 'a') + "tail");
    dir.Write(Native("src\\b\\c.txt"), "c");
    std::string archive = dir.path() + "p.pkg";
    ASSERT_EQ(Mkpkg({"pack", "--coding", coding, dir.path() + "src", archive}).status, kExitOk);
    MkpkgResult ok = Mkpkg({"verify", archive});
    EXPECT_EQ(ok.status, kExitOk);
    EXPECT_EQ(ok.out, "OK: 2 files, 1005 bytes\nchecksum: intact\n");

    const std::string good = dir.Read("p.pkg");
    for (size_t at : {size_t{0}, good.size() / 2, good.size() - 40, good.size() - 1}) {
      std::string damaged = good;
      damaged[at] = static_cast<char>(damaged[at] ^ 0x04);
      dir.Write("p.pkg", damaged);
      MkpkgResult bad = Mkpkg({"verify", archive});
      EXPECT_EQ(bad.status, kExitFailure) << "byte " << at;
      EXPECT_EQ(bad.err, "mkpkg: the archive " + archive + " is damaged\n") << "byte " << at;
      MkpkgResult extracted = Mkpkg({"extract", archive, dir.path() + "out"});
      EXPECT_EQ(extracted.status, kExitFailure) << "byte " << at;
      EXPECT_FALSE(dir.Exists("out")) << "byte " << at;
    }
  }
}

// A Zstandard or LZMA archive is checked while it is extracted, so its
// files wait in a staging folder until its end has proved intact: a damaged
// one leaves the destination as it was, whether it existed or not, and an
// intact one replaces the files there and keeps the others.
TEST(Mkpkg, ExtractOfZstandardTouchesTheDestinationOnlyOnceTheArchiveIsIntact) {
  for (const char* coding : {"zstd", "lzma"}) {
    SCOPED_TRACE(coding);
    const std::string damage_text =
        std::string(coding) == "zstd" ? "damaged Zstandard data: " : "damaged LZMA data: ";
    TestDir dir;
    dir.Write(Native("src\\a.txt"), std::string(3000, 'a'));
    dir.Write(Native("src\\sub\\b.txt"), "new b");
    const std::string archive = dir.path() + "p.pkg";
    ASSERT_EQ(Mkpkg({"pack", "--coding", coding, dir.path() + "src", archive}).status, kExitOk);
    const std::string good = dir.Read("p.pkg");
    std::string damaged = good;
    // The frame's checksum, the stream footer's magic.
    damaged.back() = static_cast<char>(damaged.back() ^ 0x01);
    struct Case {
      const char* what;
      bool dest_exists;
      const std::string* archive_bytes;
    };
    for (const Case& row : {Case{"new folder, intact", false, &good},
                            Case{"new folder, damaged", false, &damaged},
                            Case{"existing folder, intact", true, &good},
                            Case{"existing folder, damaged", true, &damaged}}) {
      SCOPED_TRACE(row.what);
      RemoveTree(dir.path() + "out");
      if (row.dest_exists) {
        dir.Write(Native("out\\sub\\b.txt"), "old b");
        dir.Write(Native("out\\mine.txt"), "the user's");
      }
      dir.Write("p.pkg", *row.archive_bytes);
      MkpkgResult r = Mkpkg({"extract", archive, dir.path() + "out"});
      const bool intact = row.archive_bytes == &good;
      EXPECT_EQ(r.status, intact ? kExitOk : kExitFailure) << r.err;
      if (intact) {
        EXPECT_EQ(dir.Read(Native("out\\a.txt")), std::string(3000, 'a'));
        EXPECT_EQ(dir.Read(Native("out\\sub\\b.txt")), "new b");
      } else {
        EXPECT_NE(r.err.find(damage_text), std::string::npos) << r.err;
        EXPECT_FALSE(dir.Exists(Native("out\\a.txt")));
        if (row.dest_exists) {
          EXPECT_EQ(dir.Read(Native("out\\sub\\b.txt")), "old b");
        }
      }
      EXPECT_EQ(dir.Exists("out"), intact || row.dest_exists);
      if (row.dest_exists) {
        EXPECT_EQ(dir.Read(Native("out\\mine.txt")), "the user's");
      }
      EXPECT_FALSE(dir.Exists(Native("out\\.mkpkg-extracting-1")));
      EXPECT_FALSE(dir.Exists("out.mkpkg-extracting-1"));
    }
  }
}

TEST(Mkpkg, ListShowsSortedNamesWithBackslashes) {
  TestDir dir;
  dir.Write(Native("src\\b.txt"), "b");
  dir.Write(Native("src\\a\\z.txt"), "z");
  dir.Write(Native("src\\a\\B.txt"), "");
  dir.Write(Native("src\\A.txt"), "A");
  ASSERT_EQ(Mkpkg({"pack", dir.path() + "src", dir.path() + "p.pkg"}).status, kExitOk);
  MkpkgResult listed = Mkpkg({"list", dir.path() + "p.pkg"});
  EXPECT_EQ(listed.status, kExitOk);
  EXPECT_EQ(listed.out, "A.txt\na\\B.txt\na\\z.txt\nb.txt\n");
}

TEST(Mkpkg, ExtractRefusesHostileArchivesBeforeWritingAnything) {
  TestDir dir;
  const std::vector<std::string> hostile = {"..\\..\\Windows\\x.dll", "C:\\x", "\\x", "a/../../b", ""};
  for (const std::string& name : hostile) {
    std::string archive = dir.path() + "bad.pkg";
    WriteCoded(archive, Layout({{"good.txt", "fine"}, {name, "evil"}}));
    MkpkgResult r = Mkpkg({"extract", archive, dir.path() + "dest"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("Unsafe file name in archive: \"" + name + "\""), std::string::npos) << r.err;
    EXPECT_FALSE(dir.Exists("dest")) << name;
    EXPECT_EQ(Mkpkg({"verify", archive}).status, kExitFailure);
  }
}

TEST(Mkpkg, TruncatedArchivesFailAndNameTheFile) {
  TestDir dir;
  std::string layout = Layout({{"one.txt", "first"}, {"two.txt", "second body"}});
  std::string archive = dir.path() + "cut.pkg";
  WriteCoded(archive, layout.substr(0, layout.size() - 3));
  MkpkgResult r = Mkpkg({"extract", archive, dir.path() + "dest"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_EQ(r.err, "mkpkg: Stream read error (while extracting two.txt)\n");
  EXPECT_EQ(dir.Read(Native("dest\\one.txt")), "first");
  MkpkgResult v = Mkpkg({"verify", archive});
  EXPECT_EQ(v.status, kExitFailure);
  EXPECT_EQ(v.err, "mkpkg: Stream read error (in the body of two.txt)\n");
}

TEST(Mkpkg, VerifyCountsAndNotesTrailingData) {
  TestDir dir;
  std::string archive = dir.path() + "p.pkg";
  WriteCoded(archive, Layout({{"a", "12345"}, {"b\\c", ""}}) + "extra");
  MkpkgResult r = Mkpkg({"verify", archive});
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_EQ(r.out,
            "OK: 2 files, 5 bytes\nchecksum: none (an archive made before checksums)\n"
            "note: 5 decoded bytes follow the last body; they are never read\n");
}

TEST(Mkpkg, EncodeDecodeRoundTrips) {
  TestDir dir;
  std::mt19937 rng(4);
  std::string mixed;
  while (mixed.size() < 300000) mixed.append(1 + rng() % 300, static_cast<char>(rng() % 4));
  for (const std::string& body : {std::string(), std::string("x"), mixed}) {
    dir.Write("in", body);
    ASSERT_EQ(Mkpkg({"encode", dir.path() + "in", dir.path() + "coded"}).status, kExitOk);
    ASSERT_EQ(Mkpkg({"decode", dir.path() + "coded", dir.path() + "back"}).status, kExitOk);
    EXPECT_EQ(dir.Read("back"), body);
  }
  EXPECT_LT(dir.Read("coded").size(), mixed.size() / 10);
}

TEST(Mkpkg, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"frobnicate"}, {"pack", "only-one"}, {"list"}, {"encode", "a", "b", "c"}};
  for (const auto& args : cases) {
    MkpkgResult r = Mkpkg(args);
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find("usage: mkpkg"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// Each wrong command line gets its one message and the verb's full usage.
TEST(Mkpkg, CommandLineMistakesNameThemselves) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"medium", "--setup"},
       "mkpkg: option --setup needs a value\n"
       "usage: mkpkg medium [--setup PATH] [--codepage N] [--follow-links] [--coding rle|zstd|lzma] "
       "[--level N] DESCRIPTION OUT_DIR\n"},
      {{"medium", "d", "o", "--setup"},
       "mkpkg: option --setup needs a value\n"
       "usage: mkpkg medium [--setup PATH] [--codepage N] [--follow-links] [--coding rle|zstd|lzma] "
       "[--level N] DESCRIPTION OUT_DIR\n"},
      {{"bundle", "m"},
       "mkpkg: 'bundle' takes 2 operands, got 1\n"
       "usage: mkpkg bundle [--setup PATH] [--codepage N] [--follow-links] [--coding rle|zstd|lzma] "
       "[--level N] MEDIUM_DIR OUT.exe\n"},
      {{"list", "--setup", "x", "a.pkg"},
       "mkpkg: unknown option --setup\nusage: mkpkg list [--codepage N] ARCHIVE\n"},
      {{"medium", "--setup=a", "--setup", "b", "d", "o"},
       "mkpkg: option --setup given twice\n"
       "usage: mkpkg medium [--setup PATH] [--codepage N] [--follow-links] [--coding rle|zstd|lzma] "
       "[--level N] DESCRIPTION OUT_DIR\n"},
  };
  for (const auto& c : cases) {
    MkpkgResult r = Mkpkg(c.args);
    EXPECT_EQ(r.status, kExitUsage) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  MkpkgResult help = Mkpkg({"bundle", "--help"});
  EXPECT_EQ(help.out.rfind("usage: mkpkg bundle [--setup PATH] [--codepage N] [--follow-links] "
                           "[--coding rle|zstd|lzma] [--level N] MEDIUM_DIR OUT.exe\n",
                           0),
            0u)
      << help.out;
  MkpkgResult unknown = Mkpkg({"list", "--codepage", "77777", "a.pkg"});
  EXPECT_EQ(unknown.status, kExitFailure);
  EXPECT_EQ(unknown.err, "mkpkg: --codepage 77777: not a code page this machine can convert to\n");
}

TEST(Mkpkg, VersionIsTold) {
  MkpkgResult r = Mkpkg({"--version"});
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_EQ(r.out, std::string("mkpkg ") + MKPKG_TEST_VERSION + "\n");
  EXPECT_NE(Mkpkg({"--help"}).out.find("mkpkg --version"), std::string::npos);
}

// A file of another kind fails in the name table, whose count is then made
// of its first bytes: say what it is, not how many files that would be.
TEST(Mkpkg, AFileThatIsNoArchiveIsCalledThat) {
  TestDir dir;
  const std::string path = dir.Write("notes.pkg", "    This is a text file, not an archive.\n");
  const std::string message =
      "mkpkg: " + path + " is not a package archive, or is damaged (Too many files in archive: ";
  for (std::vector<std::string> args : {std::vector<std::string>{"list", path},
                                        {"verify", path},
                                        {"extract", path, dir.path() + "x"}}) {
    MkpkgResult r = Mkpkg(args);
    EXPECT_EQ(r.status, kExitFailure) << args[0];
    EXPECT_EQ(r.err.compare(0, message.size(), message), 0) << r.err;
  }
  EXPECT_FALSE(dir.Exists("x"));
}

// No verb destroys what it reads: an output that is an input, by another
// spelling or through a link, or one inside the folder being packed, is
// refused before anything is written.
TEST(Mkpkg, OutputThatIsAnInputIsRefused) {
  TestDir dir;
  dir.Write("src/a.txt", "alpha");
  const std::string in = dir.Write("in.bin", std::string(1000, 'x'));
  const std::string other_spelling = dir.path() + "src/../in.bin";
  const struct {
    std::vector<std::string> args;
    const char* message_part;
  } cases[] = {
      {{"encode", in, in}, " is the input "},
      {{"encode", in, other_spelling}, " is the input "},
      {{"decode", in, other_spelling}, " is the input "},
      {{"pack", dir.path() + "src", dir.path() + "src/a.txt"}, " lies inside the folder it packs "},
      {{"pack", dir.path() + "src", dir.path() + "src/new.pkg"},
       " lies inside the folder it packs "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    MkpkgResult r = Mkpkg(c.args);
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find(c.message_part), std::string::npos) << r.err;
    EXPECT_EQ(dir.Read("in.bin"), std::string(1000, 'x'));
    EXPECT_EQ(dir.Read("src/a.txt"), "alpha");
    EXPECT_FALSE(dir.Exists("src/new.pkg"));
  }
}

#ifndef _WIN32
// An output is written under a scratch name and replaces an older file
// only when complete: a failure leaves the older file as it was.
TEST(Mkpkg, FailedOutputLeavesTheOlderFileAndNoScratch) {
  TestDir dir;
  const std::string out = dir.Write("out.pkg", "older");
  dir.Write("src/a.txt", "alpha");
  // Sparse: too large for a body, and so refused once the output is open.
  std::filesystem::resize_file(dir.Write("src/huge.bin", ""), int64_t{3} << 30);
  MkpkgResult r = Mkpkg({"pack", dir.path() + "src", out});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(dir.Read("out.pkg"), "older");
  std::vector<DirEntry> entries;
  Env::Default().ListDirectory(dir.path(), &entries);
  for (const DirEntry& e : entries) EXPECT_EQ(e.name.find("mkpkg"), std::string::npos) << e.name;

  Env::Default().RemoveFile(dir.path() + "src/huge.bin");
  ASSERT_EQ(Mkpkg({"pack", dir.path() + "src", out}).status, kExitOk);
  EXPECT_EQ(Mkpkg({"list", out}).out, "a.txt\n");
}

TEST(Mkpkg, OutputThatIsAnInputThroughALinkIsRefused) {
  TestDir dir;
  const std::string in = dir.Write("in.bin", "keep me");
  ASSERT_EQ(::symlink(in.c_str(), (dir.path() + "link.bin").c_str()), 0);
  MkpkgResult r = Mkpkg({"encode", in, dir.path() + "link.bin"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find(" is the input "), std::string::npos) << r.err;
  EXPECT_EQ(dir.Read("in.bin"), "keep me");
}
#endif

TEST(Mkpkg, HelpExplainsEveryVerb) {
  MkpkgResult r = Mkpkg({"--help"});
  EXPECT_EQ(r.status, kExitOk);
  for (const char* verb : {"pack", "list", "extract", "verify", "encode", "decode"}) {
    EXPECT_NE(r.out.find(std::string("mkpkg ") + verb), std::string::npos) << verb;
    MkpkgResult one = Mkpkg({verb, "--help"});
    EXPECT_EQ(one.status, kExitOk);
    EXPECT_EQ(one.out.rfind(std::string("usage: mkpkg ") + verb, 0), 0u) << one.out;
  }
}

TEST(Mkpkg, MissingInputsFailWithOne) {
  TestDir dir;
  std::string missing = dir.path() + "nothing-here";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"list", missing}, "mkpkg: Cannot open file " + missing + "\n"},
      {{"extract", missing, dir.path() + "d"}, "mkpkg: Cannot open file " + missing + "\n"},
      {{"decode", missing, dir.path() + "o"}, "mkpkg: Cannot open file " + missing + "\n"},
      {{"encode", missing, dir.path() + "o"}, "mkpkg: Cannot open file " + missing + "\n"},
      {{"pack", missing, dir.path() + "p.pkg"}, "mkpkg: Folder not found: " + missing + "\n"},
  };
  for (const auto& [args, message] : cases) {
    MkpkgResult r = Mkpkg(args);
    EXPECT_EQ(r.status, kExitFailure) << args[0];
    EXPECT_EQ(r.err, message);
  }
  EXPECT_FALSE(dir.Exists("o"));
  EXPECT_FALSE(dir.Exists("p.pkg"));
}

#ifndef _WIN32
// A name Windows could not hold stops the packing, and no archive is left.
TEST(Mkpkg, PackRefusesNamesTheInstallerWouldRefuse) {
  for (std::string bad : {"a:b", "back\\slash"}) {
    TestDir dir;
    dir.Write("src/ok.txt", "ok");
    // Made directly: the program's own file layer would read '\' as a folder.
    std::ofstream(dir.path() + "src/" + bad) << "x";
    MkpkgResult r = Mkpkg({"pack", dir.path() + "src", dir.path() + "p.pkg"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("Cannot pack \"" + bad + "\""), std::string::npos) << r.err;
    EXPECT_FALSE(dir.Exists("p.pkg"));
  }
}
#endif

// The coding options of pack (medium and bundle take the same ones).
TEST(Mkpkg, CodingOptionsChooseTheCodingAndRefuseWrongValues) {
  TestDir dir;
  dir.Write(Native("src\\a.txt"), std::string(5000, 'a'));
  const std::string src = dir.path() + "src";
  const ArchiveCoding zstd = ArchiveCoding::kZstd, lzma = ArchiveCoding::kLzma;
  struct Case {
    std::vector<std::string> options;
    ArchiveCoding coding;
  };
  for (const Case& c :
       {Case{{}, zstd}, Case{{"--coding", "zstd"}, zstd},
        Case{{"--coding=rle"}, ArchiveCoding::kRunLength}, Case{{"--level", "1"}, zstd},
        Case{{"--coding", "zstd", "--level=22"}, zstd}, Case{{"--coding", "lzma"}, lzma},
        Case{{"--coding=lzma", "--level", "0"}, lzma}, Case{{"--coding", "lzma", "--level=9"}, lzma}}) {
    std::vector<std::string> args = {"pack"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(src);
    args.push_back(dir.path() + "p.pkg");
    MkpkgResult r = Mkpkg(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(CodingOfHead(dir.Read("p.pkg")), c.coding) << args[1];
    EXPECT_EQ(Mkpkg({"list", dir.path() + "p.pkg"}).out, "a.txt\n");
  }
  const std::vector<std::pair<std::vector<std::string>, std::string>> wrong = {
      {{"--coding", "xz"}, "--coding takes rle, zstd or lzma"},
      {{"--coding"}, "--coding takes rle, zstd or lzma"},
      {{"--level", "0"}, "--level takes a number from 1 to 22"},
      {{"--level", "23"}, "--level takes a number from 1 to 22"},
      {{"--level=x"}, "--level takes a number from 1 to 22"},
      {{"--coding", "rle", "--level", "5"}, "--level applies to the zstd and lzma codings only"},
      {{"--coding", "lzma", "--level", "10"}, "--level takes a number from 0 to 9 with --coding lzma"},
      {{"--level", "19", "--coding=lzma"}, "--level takes a number from 0 to 9 with --coding lzma"},
  };
  for (const auto& [options, problem] : wrong) {
    std::vector<std::string> args = {"pack"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(src);
    args.push_back(dir.path() + "q.pkg");
    MkpkgResult r = Mkpkg(args);
    EXPECT_EQ(r.status, kExitUsage) << problem;
    EXPECT_EQ(r.err.rfind("mkpkg: " + problem + "\n", 0), 0u) << r.err;
    EXPECT_FALSE(dir.Exists("q.pkg"));
  }
}

}  // namespace
