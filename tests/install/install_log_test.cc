/*
 * Runs the install log through its whole life: written entry by entry, read back, and used to
 * delete the files it names. The log functions take no handle, so they share one open log:
 * LogCreate or LogOpen must come first, and LogFinish, LogClose or a pass over the entries ends
 * it. A test that left the log open would disturb the next one. Expected bytes are spelled out or
 * built from little-endian 32-bit numbers and length-prefixed strings, so the format is checked
 * apart from the code that writes it.
 */
#include "install/install_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "bytes.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "test_util.h"
#include "test_dir.h"
#include "test_paths.h"

namespace {

TEST(InstallLogTest, WritesTheDocumentedBytes) {
  TestDir dir;
  std::string log = InDir(dir, "install.log");

  // With no LogAdd the count stays 0: four bytes of count, four of the length 4, then "Demo", 12
  // in all. The explicit length is needed because the literal holds zero bytes.
  LogCreate(log, "Demo");
  LogFinish();
  EXPECT_EQ(dir.Read("install.log"), std::string("\0\0\0\0\4\0\0\0Demo", 12));

  LogCreate(log, "Demo");
  LogAdd("C:\\Demo\\a.txt");
  LogFinish();
  // The count is now 1, and the path follows its own length, 0x0D for 13 characters: 4 + 4 + 4 + 4
  // + 13 = 29 bytes.
  EXPECT_EQ(dir.Read("install.log"), std::string("\1\0\0\0\4\0\0\0Demo\x0D\0\0\0C:\\Demo\\a.txt", 29));
}

TEST(InstallLogTest, CreatingOverAnExistingLogEmptiesIt) {
  TestDir dir;
  // Far longer than the nine bytes of the new log, so any old content left behind would show at
  // the end.
  std::string log = dir.Write("install.log", std::string(100, 'x'));
  LogCreate(InDir(dir, "install.log"), "G");
  LogFinish();
  EXPECT_EQ(dir.Read("install.log"), Int32Bytes(0) + Counted("G"));
}

TEST(InstallLogTest, CreatesMissingFolders) {
  TestDir dir;
  LogCreate(InDir(dir, "a\\b\\install.log"), "G");
  LogFinish();
  EXPECT_TRUE(dir.Exists("a/b/install.log"));
}

TEST(InstallLogTest, CreateFailures) {
  TestDir dir;
  dir.Write("blocker", "a file where a folder should be");
  std::string blocked = InDir(dir, "blocker\\sub\\install.log");

  // A bare file name has no folder part to create, which is an error of its own. In the next case
  // a file stands where a folder is needed, and the error names the log's full path.
  EXPECT_EQ(ErrorOf([] { LogCreate("install.log", "G"); }), "Unable to create directory");
  EXPECT_EQ(ErrorOf([&] { LogCreate(blocked, "G"); }), "Cannot create file " + blocked);
  // Neither left a log open: a new one can be created.
  LogCreate(InDir(dir, "install.log"), "G");
  LogFinish();
}

TEST(InstallLogTest, WrittenLogReadsBackAndDeletesItsFiles) {
  TestDir dir;
  std::string a = dir.Write("a.txt", "a");
  std::string b = dir.Write("sub/b.txt", "b");
  std::string log = InDir(dir, "install.log");
  LogCreate(log, "My Group");
  LogAdd(InDir(dir, "a.txt"));
  LogAdd(InDir(dir, "sub\\b.txt"));
  LogFinish();

  // Opening and closing alone must delete nothing; the second opening below is the one that
  // deletes.
  EXPECT_EQ(LogOpen(log), "My Group");
  LogClose();
  EXPECT_TRUE(dir.Exists("a.txt"));

  EXPECT_EQ(LogOpen(log), "My Group");
  LogDeleteFiles();
  EXPECT_FALSE(dir.Exists("a.txt"));
  EXPECT_FALSE(dir.Exists("sub/b.txt"));
  // Only the listed files go: the folder emptied by this and the log itself both stay.
  EXPECT_TRUE(dir.Exists("sub"));
  EXPECT_TRUE(dir.Exists("install.log"));
}

// Logs as they may be found on disk: what LogOpen returns, which of the
// three files a, b, c LogDeleteFiles removes, and the error, if any.
struct ReadCase {
  const char* what;
  // A function, because the paths to record are known only once the case's test folder exists.
  std::function<std::string(const std::vector<std::string>& files)> bytes;
  const char* group;
  const char* open_error;
  // Needs all three values whenever open_error is empty, since the loops index it by file; it may
  // be empty otherwise.
  std::vector<bool> deleted;  // a, b, c
  // Expected from LogReadEntries as well as from LogDeleteFiles.
  const char* delete_error;
};

TEST(InstallLogTest, ReadsLogsAsFound) {
  // The count decides how many entries are read, not the size of the file: 0 or -1 reads none even
  // when entries follow. With a count of 3 and two entries, a and b are deleted before the third
  // read fails.
  const std::vector<ReadCase> cases = {
      {"three entries",
       [](auto& f) { return Int32Bytes(3) + Counted("G") + Counted(f[0]) + Counted(f[1]) + Counted(f[2]); },
       "G", "", {true, true, true}, ""},
      {"count 0 with entries (never finished)",
       [](auto& f) { return Int32Bytes(0) + Counted("G") + Counted(f[0]) + Counted(f[1]); },
       "G", "", {false, false, false}, ""},
      {"count -1",
       [](auto& f) { return std::string(4, '\xFF') + Counted("G") + Counted(f[0]); },
       "G", "", {false, false, false}, ""},
      {"eight zero bytes", [](auto&) { return std::string(8, '\0'); }, "", "", {false, false, false}, ""},
      {"seven bytes", [](auto&) { return std::string(7, '\0'); }, "", "Stream read error", {}, ""},
      {"group cut short", [](auto&) { return Int32Bytes(0) + Int32Bytes(5) + "ab"; }, "",
       "Stream read error", {}, ""},
      {"an entry for a missing file is passed over",
       [](auto& f) { return Int32Bytes(3) + Counted("G") + Counted(f[0]) + Counted(f[0] + ".gone") + Counted(f[2]); },
       "G", "", {true, false, true}, ""},
      {"count larger than the entries",
       [](auto& f) { return Int32Bytes(3) + Counted("G") + Counted(f[0]) + Counted(f[1]); },
       "G", "", {true, true, false}, "Stream read error"},
      {"entry cut inside its text",
       [](auto& f) { return Int32Bytes(2) + Counted("G") + Counted(f[0]) + Int32Bytes(40) + "abc"; },
       "G", "", {true, false, false}, "Stream read error"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestDir dir;
    std::vector<std::string> files;
    for (const char* name : {"a", "b", "c"}) {
      dir.Write(name, name);
      files.push_back(InDir(dir, name));
    }
    std::string log = dir.Write("install.log", c.bytes(files));

    // Reading the entries meets the same damage as deleting them, deletes
    // nothing, and closes the log (so it opens again below).
    if (std::string(c.open_error).empty()) {
      LogOpen(log);
      std::vector<std::string> read;
      const std::string read_error = ErrorOf([&] { read = LogReadEntries(); });
      EXPECT_EQ(read_error, c.delete_error);
      for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(Env::Default().FileExists(files[i])) << files[i];
        // Without damage, the entries read are the ones deletion takes.
        if (read_error.empty()) {
          // Only the three real files are compared, so the ".gone" path, which is read but names
          // no file, does not matter here.
          EXPECT_EQ(std::count(read.begin(), read.end(), files[i]) > 0, c.deleted[i]) << files[i];
        }
      }
    }

    std::string group;
    std::string open_error = ErrorOf([&] { group = LogOpen(log); });
    EXPECT_EQ(open_error, c.open_error);
    // A failed opening must leave no log open either, or the next case's LogOpen would be refused.
    if (!open_error.empty()) continue;
    EXPECT_EQ(group, c.group);
    EXPECT_EQ(ErrorOf([] { LogDeleteFiles(); }), c.delete_error);
    for (size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(!Env::Default().FileExists(files[i]), c.deleted[i]) << files[i];
    }
    // The log is closed afterwards in every case, even after an error.
    EXPECT_TRUE(Env::Default().RemoveFile(log));
  }
}

TEST(InstallLogTest, OpenMissingLog) {
  TestDir dir;
  std::string log = InDir(dir, "install.log");
  EXPECT_EQ(ErrorOf([&] { LogOpen(log); }), "Cannot open file " + log);
}

TEST(InstallLogTest, FilteredDeletionOnlyTouchesAcceptedEntries) {
  TestDir dir;
  std::string inside = dir.Write("inside/a", "a");
  std::string outside = dir.Write("outside/b", "b");
  std::string log = InDir(dir, "install.log");
  LogCreate(log, "G");
  LogAdd(InDir(dir, "inside\\a"));
  LogAdd(InDir(dir, "outside\\b"));
  LogFinish();

  LogOpen(log);
  std::vector<std::string> offered;
  // The filter is asked once for each entry, in log order and with the path as it was recorded; a
  // refused entry keeps its file.
  LogDeleteFilesWhere([&](const std::string& path) {
    offered.push_back(path);
    return path.find("inside") != std::string::npos;
  });
  EXPECT_EQ(offered, (std::vector<std::string>{InDir(dir, "inside\\a"), InDir(dir, "outside\\b")}));
  EXPECT_FALSE(dir.Exists("inside/a"));
  EXPECT_TRUE(dir.Exists("outside/b"));
}

TEST(InstallLogTest, CallsOutOfOrderAreRefused) {
  TestDir dir;
  EXPECT_EQ(ErrorOf([] { LogAdd("x"); }), "no install log is open");
  EXPECT_EQ(ErrorOf([] { LogFinish(); }), "no install log is open");
  EXPECT_EQ(ErrorOf([] { LogDeleteFiles(); }), "no install log is open");
  LogCreate(InDir(dir, "install.log"), "G");
  EXPECT_EQ(ErrorOf([&] { LogOpen(InDir(dir, "install.log")); }), "an install log is already open");
  // Succeeds only if the refused LogOpen left the log being written open.
  LogFinish();
}

}  // namespace
