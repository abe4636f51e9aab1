#include "sys/pe_image.h"

#include <utility>

namespace {

constexpr size_t kLfanewAt = 0x3C;
constexpr size_t kFileHeaderSize = 24;  // "PE\0\0" and the COFF file header
constexpr size_t kChecksumInOptional = 64;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kSecurityDirectory = 4;

uint32_t Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

void PutLe32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

}  // namespace

bool FindPeFields(const std::string& head, PeFields* fields) {
  if (head.size() < kLfanewAt + 4 || head.compare(0, 2, "MZ") != 0) return false;
  const size_t pe = Le32(head, kLfanewAt);
  const size_t optional = pe + kFileHeaderSize;
  if (pe == 0 || pe > head.size() || head.size() - pe < kFileHeaderSize + 2) return false;
  if (head.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return false;
  const uint32_t magic = static_cast<uint8_t>(head[optional]) | static_cast<uint8_t>(head[optional + 1]) << 8;
  // The data directories follow the fixed part of the optional header,
  // whose last field is their count.
  const size_t fixed = magic == 0x20b ? 112 : magic == 0x10b ? 96 : 0;
  if (fixed == 0) return false;
  const size_t entry = optional + fixed + kSecurityDirectory * kDirectoryEntrySize;
  if (head.size() < entry + kDirectoryEntrySize) return false;
  if (Le32(head, optional + fixed - 4) <= kSecurityDirectory) return false;
  fields->checksum_at = optional + kChecksumInOptional;
  fields->security_entry_at = entry;
  return true;
}

std::pair<uint32_t, uint32_t> PeSecurityDirectory(const std::string& head) {
  PeFields fields;
  if (!FindPeFields(head, &fields)) return {0, 0};
  return {Le32(head, fields.security_entry_at), Le32(head, fields.security_entry_at + 4)};
}

uint32_t PeChecksum(const std::string& image, size_t checksum_at) {
  // The checksum field itself counts as zero.
  auto byte = [&](size_t at) -> uint32_t {
    if (at >= image.size() || (at >= checksum_at && at < checksum_at + 4)) return 0;
    return static_cast<uint8_t>(image[at]);
  };
  uint64_t sum = 0;
  for (size_t at = 0; at < image.size(); at += 2) {
    sum += byte(at) | byte(at + 1) << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + image.size());
}

bool StripPeSignatureEntry(std::string& image) {
  PeFields fields;
  if (!FindPeFields(image, &fields)) return false;
  if (Le32(image, fields.security_entry_at) == 0 && Le32(image, fields.security_entry_at + 4) == 0) {
    return false;
  }
  PutLe32(image, fields.security_entry_at, 0);
  PutLe32(image, fields.security_entry_at + 4, 0);
  PutLe32(image, fields.checksum_at, PeChecksum(image, fields.checksum_at));
  return true;
}
