/*
 * Turns journal records into bytes, writes them to the journal file and reads them back. A file is
 * a tag followed by records without separators: a letter for the change, a counted path, then
 * whatever that change needs. JournalFileWriter writes the tag on construction and appends encoded
 * records, while ParseJournal checks the tag and lets RecordReader walk the rest. Writer and
 * reader share the layout only by convention, so AppendEntry and Entry, or JournalRecordBytes and
 * Next, must change together.
 */
#include "install/journal_file.h"

#include <cstdint>

#include "platform/errors.h"

namespace {

const char kTag[] = "setup rollback journal 1\r\n";
// Without the terminating zero, which sizeof counts but the file doesn't hold.
constexpr size_t kTagSize = sizeof kTag - 1;
// Longer than any Windows path: a count above it is damage, not a name.
constexpr uint32_t kMaxPathBytes = 65536;

// A value's data may be longer than a path: only the file's end bounds it.
constexpr uint32_t kAnyLength = UINT32_MAX;

// Lowest byte first, whatever the machine's order: 300 (0x12C) becomes 2C 01 00 00.
void AppendInteger(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// The letter of a kEntry record whose entry is a per-user one.
constexpr char kUserEntryLetter = 'U';

void AppendCounted(std::string& out, const std::string& text) {
  AppendInteger(out, static_cast<uint32_t>(text.size()));
  out += text;
}

// Layout: a 0/1 byte for existed, the number of values, then per value its counted name, type and
// counted data. The scope isn't here; the record's letter carries it.
void AppendEntry(std::string& out, const UninstallEntryBackup& entry) {
  out.push_back(entry.existed ? 1 : 0);
  AppendInteger(out, static_cast<uint32_t>(entry.values.size()));
  for (const auto& [name, value] : entry.values) {
    AppendCounted(out, name);
    AppendInteger(out, value.type);
    AppendCounted(out, value.data);
  }
}

// Reads a record's fields from bytes at pos; false at the end or at a torn
// or damaged record.
class RecordReader {
 public:
  // Keeps a reference, so bytes must outlive the reader.
  explicit RecordReader(const std::string& bytes) : bytes_(bytes) {}

  // After false the record may be half filled and must be dropped.
  bool Next(JournalRecord* record) {
    if (pos_ >= bytes_.size()) return false;
    const char change = bytes_[pos_++];
    // The caller reuses one record, so values or a user scope from the previous one would
    // otherwise carry over.
    record->entry = UninstallEntryBackup();
    if (change == static_cast<char>(JournalChange::kReplaced)) {
      record->change = JournalChange::kReplaced;
      return Counted(&record->path) && Counted(&record->backup);
    }
    record->backup.clear();
    if (change == static_cast<char>(JournalChange::kCreated)) {
      record->change = JournalChange::kCreated;
      return Counted(&record->path);
    }
    if (change == static_cast<char>(JournalChange::kEntry) || change == kUserEntryLetter) {
      record->change = JournalChange::kEntry;
      if (change == kUserEntryLetter) record->entry.scope = InstallScope::kUser;
      return Counted(&record->path) && Entry(&record->entry);
    }
    return false;
  }

  // Unchecked: count must not pass the end, or the subtractions from size() below would wrap
  // around.
  void Skip(size_t count) { pos_ += count; }

 private:
  bool Integer(uint32_t* value) {
    if (bytes_.size() - pos_ < 4) return false;
    *value = 0;
    // The uint8_t cast keeps bytes above 7F from being sign-extended into the higher bits.
    for (int i = 0; i < 4; ++i) *value |= uint32_t(uint8_t(bytes_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return true;
  }

  bool Counted(std::string* text, uint32_t limit = kMaxPathBytes) {
    uint32_t count = 0;
    // Comparing with the bytes left, rather than adding count to pos_, cannot overflow.
    if (!Integer(&count) || count > limit || bytes_.size() - pos_ < count) return false;
    text->assign(bytes_, pos_, count);
    pos_ += count;
    return true;
  }

  // Nothing is reserved for the count: a damaged one ends at the file's end.
  bool Entry(UninstallEntryBackup* entry) {
    if (pos_ >= bytes_.size() || uint8_t(bytes_[pos_]) > 1) return false;
    entry->existed = bytes_[pos_++] == 1;
    uint32_t count = 0;
    if (!Integer(&count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      std::string name;
      RegistryValue value;
      if (!Counted(&name) || !Integer(&value.type) || !Counted(&value.data, kAnyLength)) {
        return false;
      }
      entry->values.emplace_back(std::move(name), std::move(value));
    }
    return true;
  }

  const std::string& bytes_;
  size_t pos_ = 0;
};

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::unique_ptr<RawFile> file = Env::Default().OpenFile(path, FileMode::kOpenRead);
  if (!file) return false;
  char buffer[65536];
  for (;;) {
    const int64_t got = file->Read(buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    bytes->append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

JournalFileWriter::JournalFileWriter(const std::string& path)
    : file_(Env::Default().OpenFile(path, FileMode::kCreate)) {
  if (!file_) Throw<EFCreateError>(path);
  WriteAll(std::string(kTag, kTagSize));
}

// Does not flush; that is left to the caller.
void JournalFileWriter::Append(const JournalRecord& record) { WriteAll(JournalRecordBytes(record)); }

void JournalFileWriter::Flush() {
  if (!file_->Flush()) throw EWriteError();
}

void JournalFileWriter::WriteAll(const std::string& bytes) {
  // A short write counts as a failure too. It can leave a torn record at the end, which the reader
  // stops at.
  if (file_->Write(bytes.data(), static_cast<int64_t>(bytes.size())) !=
      static_cast<int64_t>(bytes.size())) {
    throw EWriteError();
  }
}

bool JournalRecord::operator==(const JournalRecord& other) const {
  if (change != other.change || path != other.path || backup != other.backup ||
      entry.existed != other.entry.existed || entry.scope != other.entry.scope ||
      entry.values.size() != other.entry.values.size()) {
    return false;
  }
  // Values are compared by position, so the same ones in another order make the records unequal.
  for (size_t i = 0; i < entry.values.size(); ++i) {
    const auto& [name, value] = entry.values[i];
    const auto& [other_name, other_value] = other.entry.values[i];
    if (name != other_name || value.type != other_value.type || value.data != other_value.data) {
      return false;
    }
  }
  return true;
}

std::string JournalTag() { return std::string(kTag, kTagSize); }

std::string JournalRecordBytes(const JournalRecord& record) {
  const bool user_entry =
      record.change == JournalChange::kEntry && record.entry.scope == InstallScope::kUser;
  std::string bytes(1, user_entry ? kUserEntryLetter : static_cast<char>(record.change));
  AppendCounted(bytes, record.path);
  if (record.change == JournalChange::kReplaced) AppendCounted(bytes, record.backup);
  if (record.change == JournalChange::kEntry) AppendEntry(bytes, record.entry);
  return bytes;
}

bool ReadJournalFile(const std::string& path, std::vector<JournalRecord>* records) {
  records->clear();
  std::string bytes;
  return ReadWholeFile(path, &bytes) && ParseJournal(bytes, records);
}

// True means only that the tag matched. With two whole records and a third cut short, it returns
// true and the two.
bool ParseJournal(const std::string& bytes, std::vector<JournalRecord>* records) {
  records->clear();
  // A file shorter than the tag, even an empty one, compares unequal here, so Skip stays within
  // bytes.
  if (bytes.compare(0, kTagSize, kTag, kTagSize) != 0) return false;
  RecordReader reader(bytes);
  reader.Skip(kTagSize);
  // Nothing marks where a record starts, so reading cannot resume after a damaged one and whatever
  // follows it is ignored.
  for (JournalRecord record; reader.Next(&record);) records->push_back(record);
  return true;
}
