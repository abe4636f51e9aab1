/*
 * Takes an archive file's length and CRC-64 as text, and later holds the file against that text.
 * Recording and checking share FileCrc and Hex, so the CRC is compared as a string, while the
 * length is parsed and compared as a number. Checking goes from cheap to costly: the form of the
 * record, the file's length, then a pass over its bytes.
 */
#include "install/archive_record.h"

#include <vector>

#include "platform/errors.h"
#include "platform/file_stream.h"
#include "sys/crc64.h"

namespace {

// Digits by hand: snprintf would pull the C runtime's whole formatter, with
// its floating-point conversions, into setup.exe (some 25 KB).
std::string Hex(uint64_t value) {
  // Filled from the right over zeros, so the text has 16 digits for any value: 0x1F gives fourteen
  // zeros and "1f".
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[i] = "0123456789abcdef"[value & 0xF];
  return text;
}

uint64_t FileCrc(FileStream& file) {
  Crc64 crc;
  std::vector<char> buffer(1 << 16);
  for (int32_t n; (n = file.Read(buffer.data(), static_cast<int32_t>(buffer.size()))) > 0;) {
    crc.Update(buffer.data(), static_cast<size_t>(n));
  }
  return crc.value();
}

// Only plain decimal digits: the record is written by mkpkg, never by hand.
bool ParseSize(const std::string& text, int64_t* size) {
  // Eighteen digits stay below 10^18, which int64_t holds, so the loop cannot overflow.
  if (text.empty() || text.size() > 18) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *size = value;
  return true;
}

bool IsCrcText(const std::string& text) {
  if (text.size() != 16) return false;
  for (char c : text) {
    // Capitals are refused: Hex writes lower case and the CRC is compared as text, so they could
    // never match.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

[[noreturn]] void NotUnderstood(const std::string& path, const char* key,
                                const std::string& value) {
  Throw<Exception>("the archive " + path + " has a record that is not understood: [data] " + key +
                   "=" + value);
}

}  // namespace

ArchiveRecord RecordArchive(const std::string& path) {
  FileStream file(path, FileMode::kOpenRead);
  ArchiveRecord record;
  record.Size = std::to_string(file.Size());
  record.Crc = Hex(FileCrc(file));
  return record;
}

bool VerifyArchiveRecord(const std::string& path, const ArchiveRecord& record) {
  if (record.Size.empty() && record.Crc.empty()) return false;
  int64_t size = 0;
  if (!record.Size.empty() && !ParseSize(record.Size, &size)) {
    NotUnderstood(path, kArchiveSizeKey, record.Size);
  }
  if (!record.Crc.empty() && !IsCrcText(record.Crc)) NotUnderstood(path, kArchiveCrcKey, record.Crc);
  FileStream file(path, FileMode::kOpenRead);
  if (!record.Size.empty() && file.Size() != size) {
    Throw<Exception>("the archive " + path + " is damaged: it has " + std::to_string(file.Size()) +
                     " bytes, the medium records " + record.Size);
  }
  // A record with a length alone gets this far; false says that the bytes themselves went
  // unchecked.
  if (record.Crc.empty()) return false;
  const std::string crc = Hex(FileCrc(file));
  if (crc != record.Crc) {
    Throw<Exception>("the archive " + path + " is damaged: its CRC-64 is " + crc +
                     ", the medium records " + record.Crc);
  }
  return true;
}
