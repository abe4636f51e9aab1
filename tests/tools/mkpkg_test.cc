#include "tools/mkpkg/commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "memory_stream.h"
#include "platform/file_stream.h"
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
    ASSERT_EQ(Mkpkg({"pack", dir.path() + "src", archive}).status, kExitOk);
    MkpkgResult extracted = Mkpkg({"extract", archive, dir.path() + "out"});
    ASSERT_EQ(extracted.status, kExitOk) << extracted.err;
    for (const auto& [name, body] : files) {
      EXPECT_EQ(dir.Read(Native("out\\" + name)), body) << name;
    }
    EXPECT_EQ(Mkpkg({"verify", archive}).status, kExitOk);
  }
}

TEST(Mkpkg, PackedArchivesCarryAChecksumThatVerifyChecks) {
  for (const char* coding : {"rle", "zstd"}) {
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
  struct Case {
    std::vector<std::string> options;
    bool zstd;
  };
  for (const Case& c :
       {Case{{}, true}, Case{{"--coding", "zstd"}, true}, Case{{"--coding=rle"}, false},
        Case{{"--level", "1"}, true}, Case{{"--coding", "zstd", "--level=22"}, true}}) {
    std::vector<std::string> args = {"pack"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(src);
    args.push_back(dir.path() + "p.pkg");
    MkpkgResult r = Mkpkg(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(dir.Read("p.pkg").compare(0, 4, "\x28\xB5\x2F\xFD") == 0, c.zstd) << args[1];
    EXPECT_EQ(Mkpkg({"list", dir.path() + "p.pkg"}).out, "a.txt\n");
  }
  const std::vector<std::pair<std::vector<std::string>, std::string>> wrong = {
      {{"--coding", "lzma"}, "--coding takes rle or zstd"},
      {{"--coding"}, "--coding takes rle or zstd"},
      {{"--level", "0"}, "--level takes a number from 1 to 22"},
      {{"--level", "23"}, "--level takes a number from 1 to 22"},
      {{"--level=x"}, "--level takes a number from 1 to 22"},
      {{"--coding", "rle", "--level", "5"}, "--level applies to the zstd coding only"},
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
