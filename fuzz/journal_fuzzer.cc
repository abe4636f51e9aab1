// A rollback journal's bytes read as the next installation reads them
// (ParseJournal). Whatever the bytes, the records it gives back must be
// exactly those written completely at the front: written out again after
// the tag they give the input's first bytes, and what follows them holds
// no complete record (the reader stops only at a torn or damaged one).
//
// Input: the journal file's bytes. A tagless input is also tried with the
// tag in front, so that mutations need not keep the tag intact.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/journal_file.h"

namespace {

// Longer than any Windows path; the reader's own limit.
constexpr size_t kMaxPathBytes = 65536;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "journal_fuzzer: %s\n", what);
  std::abort();
}

void Check(const std::string& bytes) {
  std::vector<JournalRecord> records;
  const std::string tag = JournalTag();
  const bool tagged = bytes.compare(0, tag.size(), tag) == 0;
  Require(ParseJournal(bytes, &records) == tagged, "a journal taken without its tag");
  if (!tagged) {
    Require(records.empty(), "records from a file that is not a journal");
    return;
  }
  std::string written = tag;
  for (const JournalRecord& record : records) {
    Require(record.path.size() <= kMaxPathBytes && record.backup.size() <= kMaxPathBytes,
            "a name longer than any path");
    Require(record.change == JournalChange::kReplaced || record.backup.empty(),
            "a created file or an entry with a backup");
    Require(record.change == JournalChange::kEntry ||
                (!record.entry.existed && record.entry.values.empty()),
            "a file record with entry values");
    written += JournalRecordBytes(record);
  }
  Require(bytes.compare(0, written.size(), written) == 0,
          "the records do not write out as the input's front");
  std::vector<JournalRecord> rest;
  Require(ParseJournal(tag + bytes.substr(written.size()), &rest) && rest.empty(),
          "the reading stopped before a complete record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  if (bytes.compare(0, JournalTag().size(), JournalTag()) != 0) Check(JournalTag() + bytes);
  return 0;
}
