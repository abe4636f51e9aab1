// The journal on disk must give back exactly the records that were written
// completely, whatever length a kill cut it to, and must never take a file
// that is not a journal for one.
#include "install/journal_file.h"

#include <gtest/gtest.h>

#include "test_dir.h"
#include "test_paths.h"
#include "test_util.h"

namespace {

using Records = std::vector<JournalRecord>;

RegistryValue Value(uint32_t type, const std::string& data) {
  RegistryValue value;
  value.type = type;
  value.data = data;
  return value;
}

const Records kRecords = {
    {JournalChange::kReplaced, "C:\\App\\a.txt", "C:\\App\\.setup-backup\\1.bak"},
    {JournalChange::kCreated, "C:\\App\\new folder\\b.txt", ""},
    // The uninstall entry as it was: values of several types, bytes of any
    // kind in them; later one that did not exist. File records after an
    // entry's carry nothing of it.
    {JournalChange::kEntry,
     "Group",
     "",
     {true,
      {{"DisplayName", Value(kRegSz, std::string("Group\0", 6))},
       {"EstimatedSize", Value(kRegDword, std::string("\x10\x27\0\0", 4))},
       {"", Value(3, std::string("\0\xff\0", 3))}}}},
    {JournalChange::kCreated, "", ""},
    {JournalChange::kReplaced, "C:\\Programs\\Group\\Tool.lnk", "C:\\App\\.setup-backup\\2.bak"},
    {JournalChange::kEntry, "Other Group", "", {false, {}}},
    // A per-user installation's entry: it must come back below the user's
    // key, not the machine's.
    {JournalChange::kEntry,
     "User Group",
     "",
     {true,
      {{"DisplayName", Value(kRegSz, std::string("User Group\0", 11))}},
      InstallScope::kUser}},
};

TEST(JournalFileTest, EveryCutKeepsTheCompleteRecordsOnly) {
  TestDir dir;
  const std::string path = InDir(dir, "journal");
  // The journal of the first count records, written and closed.
  auto journal_of = [&](size_t count) {
    {
      JournalFileWriter writer(path);
      for (size_t i = 0; i < count; ++i) writer.Append(kRecords[i]);
    }
    return FileBytes(path);
  };
  // The file's length after the tag and after each record.
  std::vector<size_t> ends;
  for (size_t count = 0; count <= kRecords.size(); ++count) ends.push_back(journal_of(count).size());
  const std::string whole = journal_of(kRecords.size());
  ASSERT_EQ(whole.size(), ends.back());

  for (size_t cut = ends.front(); cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    dir.Write("journal", whole.substr(0, cut));
    size_t complete = 0;
    while (complete + 1 < ends.size() && ends[complete + 1] <= cut) ++complete;
    Records read;
    ASSERT_TRUE(ReadJournalFile(path, &read));
    EXPECT_EQ(read, Records(kRecords.begin(), kRecords.begin() + complete));
  }
}

// A journal written before the entry's record existed reads as it did.
TEST(JournalFileTest, AnEarlierJournalReadsAsBefore) {
  const std::string bytes = JournalTag() + std::string("N\x05\0\0\0a.txt", 10) +
                            std::string("R\x05\0\0\0b.txt\x05\0\0\x00" "1.bak", 19);
  Records read;
  ASSERT_TRUE(ParseJournal(bytes, &read));
  EXPECT_EQ(read, (Records{{JournalChange::kCreated, "a.txt", ""},
                           {JournalChange::kReplaced, "b.txt", "1.bak"}}));
}

TEST(JournalFileTest, FilesThatAreNotJournalsAreRefused) {
  TestDir dir;
  { JournalFileWriter model(InDir(dir, "model")); }
  const std::string tag = FileBytes(InDir(dir, "model"));
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;  // not written when the name is "missing"
  };
  const std::vector<Case> cases = {
      {"no file", "missing", ""},
      {"an empty file", "empty", ""},
      {"the tag cut short", "short", tag.substr(0, tag.size() - 1)},
      {"another tag", "other", "setup rollback journal 2\r\nN\x01\0\0\0x"},
      {"a user's text", "text", "journal of my holidays\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.name) != "missing") dir.Write(c.name, c.bytes);
    Records read = {kRecords.front()};
    EXPECT_FALSE(ReadJournalFile(InDir(dir, c.name), &read));
    EXPECT_TRUE(read.empty());
  }
}

// A damaged count stops the reading there instead of asking for gigabytes.
TEST(JournalFileTest, AnImpossibleLengthEndsTheRecords) {
  TestDir dir;
  const std::string path = InDir(dir, "journal");
  {
    JournalFileWriter writer(path);
    writer.Append(kRecords[1]);
  }
  dir.Write("journal", FileBytes(path) + std::string("N\xff\xff\xff\x7f", 5) + "rest");
  Records read;
  ASSERT_TRUE(ReadJournalFile(path, &read));
  EXPECT_EQ(read, Records{kRecords[1]});
}

TEST(JournalFileTest, AFolderInTheWayIsACreateError) {
  TestDir dir;
  Env::Default().CreateDirectories(InDir(dir, "journal"));
  EXPECT_EQ(ErrorOf([&] { JournalFileWriter writer(InDir(dir, "journal")); }),
            "Cannot create file " + InDir(dir, "journal"));
}

}  // namespace
