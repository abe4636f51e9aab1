#include "install/archive_checksum.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "install/package_archive.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "stream/archive_coding.h"
#include "stream/coded_data_errors.h"
#include "stream/prefixed_stream.h"
#include "stream/rle_packet.h"
#include "stream/stream_rle.h"

namespace {

constexpr uint8_t kPacketControl = 0x20;  // literal, 32 bytes
constexpr size_t kMarkerSize = 8;
constexpr size_t kFirstMarker = 1;
constexpr size_t kCovered = kFirstMarker + kMarkerSize;
constexpr size_t kDigest = kCovered + 8;
constexpr size_t kSecondMarker = kDigest + sizeof(Crc64::Digest);
static_assert(kSecondMarker + kMarkerSize == kChecksumPacketSize, "packet layout");
static_assert(kPacketControl == kChecksumPacketSize - 1, "control byte counts the packet");

bool MarkerAt(const std::string& packet, size_t at) {
  return packet.compare(at, kMarkerSize, kChecksumMarker, kMarkerSize) == 0;
}

// Decodes everything the filter delivers and keeps none of it.
void DecodeToTheEnd(Stream& decoded) {
  std::vector<char> buffer(1 << 16);
  while (decoded.Read(buffer.data(), static_cast<int32_t>(buffer.size())) > 0) {
  }
}

// An archive of a self-checking coding is checked by decoding it whole.
void VerifySelfCheckedArchive(const std::string& path) {
  try {
    DecodeToTheEnd(*OpenArchiveFile(path));
  } catch (const CodedDataError&) {
    Throw<Exception>("the archive " + path + " is damaged");
  } catch (const CodedLimitError& e) {
    Throw<Exception>("the archive " + path + ": " + e.what());
  }
}

// True when head differs from the magic number of a self-checking coding
// in exactly one byte and the rest of the file, behind the true magic, is
// one whole frame or stream whose checks match: such an archive damaged in
// its first bytes. Any other run-length archive fails that decode at once
// or at its end (a false match would need a valid frame or stream and a
// 32-bit or 64-bit checksum by chance).
bool IsSelfCheckedWithDamagedMagic(const std::string& path, const std::string& head) {
  struct Magic {
    const char* bytes;
    size_t size;
  };
  for (const Magic& magic : {Magic{kZstdMagic, kZstdMagicSize}, Magic{kLzmaMagic, kLzmaMagicSize}}) {
    if (head.size() < magic.size) continue;
    int differing = 0;
    for (size_t i = 0; i < magic.size; ++i) differing += head[i] != magic.bytes[i];
    if (differing != 1) continue;
    auto rest = std::make_unique<FileStream>(path, FileMode::kOpenRead);
    rest->SetPosition(static_cast<int64_t>(magic.size));
    try {
      DecodeToTheEnd(*OpenArchiveDecoder(
          std::make_unique<PrefixedStream>(std::string(magic.bytes, magic.size), std::move(rest))));
      return true;
    } catch (const CodedDataError&) {
    } catch (const CodedLimitError&) {
    }
  }
  return false;
}

// True when the coded file is whole packets: the decoder drops an
// incomplete last one silently, so a damaged control byte could otherwise
// make a packet vanish.
bool IsWholePackets(const std::string& path) {
  FileStream file(path, FileMode::kOpenRead);
  std::vector<char> buffer(1 << 16);
  int32_t owed = 0;  // bytes of the current packet still to come
  for (int32_t got; (got = file.Read(buffer.data(), static_cast<int32_t>(buffer.size()))) > 0;) {
    for (int32_t at = 0; at < got;) {
      if (owed > 0) {
        int32_t taken = std::min(owed, got - at);
        owed -= taken;
        at += taken;
      } else {
        const auto control = static_cast<uint8_t>(buffer[at++]);
        owed = IsRleRepeat(control) ? 1 : RleCount(control);
      }
    }
  }
  return owed == 0;
}

// True when the coded file is whole packets that decode to exactly one
// layout, nothing after its last body: an archive without a packet,
// whatever its last bytes.
bool DecodesToExactLayout(const std::string& path) {
  if (!IsWholePackets(path)) return false;
  RLEdecodeFilter decoded(std::make_unique<FileStream>(path, FileMode::kOpenRead));
  return IsExactLayout(decoded);
}

std::string ReadHead(FileStream& file) {
  std::string head(kLongestMagicSize, '\0');
  int32_t got = file.Read(&head[0], static_cast<int32_t>(head.size()));
  head.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return head;
}

}  // namespace

std::string ChecksumPacket(int64_t covered, const Crc64::Digest& digest) {
  std::string packet(1, static_cast<char>(kPacketControl));
  packet.append(kChecksumMarker, kMarkerSize);
  for (int i = 0; i < 8; ++i)
    packet += static_cast<char>(static_cast<uint64_t>(covered) >> (8 * i));
  packet.append(reinterpret_cast<const char*>(digest.data()), digest.size());
  packet.append(kChecksumMarker, kMarkerSize);
  return packet;
}

int32_t HashingStream::Write(const void* buffer, int32_t count) {
  int32_t taken = out_.Write(buffer, count);
  if (taken > 0) {
    hash_.Update(buffer, static_cast<size_t>(taken));
    written_ += taken;
  }
  return taken;
}

void HashingStream::WriteChecksumPacket() {
  std::string packet = ChecksumPacket(written_, hash_.Finish());
  out_.WriteBuffer(packet.data(), static_cast<int32_t>(packet.size()));
}

Crc64::Digest HashBytes(Stream& source, int64_t length) {
  Crc64 hash;
  std::vector<char> buffer(1 << 16);
  for (int64_t left = length; left > 0;) {
    auto n = static_cast<int32_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    source.ReadBuffer(buffer.data(), n);
    hash.Update(buffer.data(), static_cast<size_t>(n));
    left -= n;
  }
  return hash.Finish();
}

ArchiveChecksum VerifyArchiveChecksum(const std::string& path) {
  std::string head;
  {
    // Closed before the next look: files are opened without sharing.
    FileStream file(path, FileMode::kOpenRead);
    head = ReadHead(file);
  }
  if (ChecksItself(CodingOfHead(head))) {
    VerifySelfCheckedArchive(path);
    return ArchiveChecksum::kIntact;
  }
  ArchiveChecksum found = VerifyRunLengthChecksum(path);
  if (found == ArchiveChecksum::kAbsent && IsSelfCheckedWithDamagedMagic(path, head)) {
    Throw<Exception>("the archive " + path + " is damaged");
  }
  return found;
}

ArchiveChecksum VerifyRunLengthChecksum(const std::string& path) {
  {
    // Closed before the next look: files are opened without sharing.
    FileStream file(path, FileMode::kOpenRead);
    const int64_t size = file.Size();
    if (size < kChecksumPacketSize) return ArchiveChecksum::kAbsent;
    const int64_t covered = size - kChecksumPacketSize;
    file.SetPosition(covered);
    std::string packet(kChecksumPacketSize, '\0');
    file.ReadBuffer(&packet[0], static_cast<int32_t>(kChecksumPacketSize));
    if (!MarkerAt(packet, kFirstMarker) && !MarkerAt(packet, kSecondMarker)) {
      return ArchiveChecksum::kAbsent;
    }
    file.SetPosition(0);
    if (packet == ChecksumPacket(covered, HashBytes(file, covered))) return ArchiveChecksum::kIntact;
  }
  // A packet that does not match is damage, unless the bytes are no packet
  // of ours at all but the end of an archive made without one (its last
  // file one of our archives, say). Such an archive decodes to exactly its
  // layout; a checked archive decodes to its layout and then the packet's
  // 32 bytes, so it never reads so unless damage made its layout take in
  // exactly those bytes.
  if (DecodesToExactLayout(path)) return ArchiveChecksum::kAbsent;
  Throw<Exception>("the archive " + path + " is damaged");
}
