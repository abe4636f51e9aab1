// The checksum that mkpkg puts at the end of every archive it writes, and
// its verification before an installation writes anything.
//
// The checksum is one literal packet appended to the coded file, after the
// packets of the layout:
//
//   0x20                      control byte: a literal packet of 32 bytes
//   marker (8 bytes)          kChecksumMarker
//   covered (int64 LE)        the coded bytes before this packet
//   CRC-64 (8 bytes)          of those coded bytes (sys/crc64.h)
//   marker (8 bytes)          kChecksumMarker again
//
// Decoded, these 32 bytes follow the last body, where no reader of the
// layout ever looks, so readers that know nothing of the checksum read such
// an archive as before.
//
// The packet sits at a fixed place, the last 33 bytes of the file. An
// archive is taken to carry a checksum when EITHER copy of the marker is in
// its place, and then everything must match: a damaged byte can spoil one
// copy but not both, so it never turns a checked archive into one that
// looks unchecked. An archive with neither copy is an archive without a
// checksum and is read as before.
//
// An archive without a checksum may end in the marker's bytes too: its last
// file may be one of our archives, stored as written. When the packet does
// not match, the archive is therefore decoded once more: one whose coded
// bytes are whole packets and decode to exactly its layout, with not a byte
// after the last body, is such an archive and is read as before; any other
// is damaged. A checked archive
// always decodes to 32 bytes beyond its last body, so damage passes only
// where it makes a count or size take in exactly those 32 bytes, and then
// the archive is a whole archive without a checksum.
#pragma once

#include <cstdint>
#include <string>

#include "platform/stream.h"
#include "sys/crc64.h"

inline constexpr char kChecksumMarker[9] = "PKGCRC8\x1a";
inline constexpr int64_t kChecksumPacketSize = 33;

// The packet that seals `covered` coded bytes with this digest.
std::string ChecksumPacket(int64_t covered, const Crc64::Digest& digest);

// Passes every write on to `out` and hashes what `out` took.
class HashingStream : public Stream {
 public:
  explicit HashingStream(Stream& out) : out_(out) {}
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

  int64_t written() const { return written_; }
  // The digest of everything written so far; call once, then write no more.
  Crc64::Digest Finish() { return hash_.Finish(); }
  // Writes the checksum packet for everything written so far to `out`
  // (instead of Finish).
  void WriteChecksumPacket();

 private:
  Stream& out_;
  Crc64 hash_;
  int64_t written_ = 0;
};

// Hashes the next `length` bytes of source; EReadError when it ends early.
Crc64::Digest HashBytes(Stream& source, int64_t length);

enum class ArchiveChecksum {
  kAbsent,  // no checksum at all: an archive made before checksums
  kIntact,  // the checksum is there and matches
};

// Reads the archive file once, front to back, before anything is written
// from it.
//
// A run-length archive: raises Exception
//   the archive <path> is damaged
// when a checksum packet is there but anything about it does not match.
// An archive without one is also refused so when it is a Zstandard or LZMA
// archive whose magic number lost one byte (put back, the rest decodes whole with a
// matching checksum): read as run-length it might install nothing and
// report success.
//
// A Zstandard archive is decoded whole and thrown away: the frame's own
// checks (block structure, decoded size, content checksum) find damage and
// truncation, raising
//   the archive <path> is damaged
// as for a run-length archive, and a frame whose window is above the reader's limit is refused with
//   the archive <path>: the Zstandard data needs a window of <n> MiB; ...
// An LZMA archive likewise (block checks, index, footer), one whose
// dictionary needs more memory than the reader allows with
//   the archive <path>: the LZMA data needs <n> MiB of memory to decode; ...
// It returns kIntact: every Zstandard and LZMA archive carries its checks.
//
// Errors opening or reading the file ("Cannot open file %s") pass through.
ArchiveChecksum VerifyArchiveChecksum(const std::string& path);

// The run-length half of the above: the checksum packet alone.
ArchiveChecksum VerifyRunLengthChecksum(const std::string& path);
