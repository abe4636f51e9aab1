// The few fields of a Windows program's PE headers that matter to a copy of
// the program: its checksum and its security directory (where a signature's
// certificate table lies). Plain byte work, the same on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Offsets, in the file, of the two fields; found only in bytes that are a
// PE file (an "MZ" header whose e_lfanew leads to "PE\0\0" and a 32- or
// 64-bit optional header with at least five data directories).
struct PeFields {
  size_t checksum_at = 0;         // the optional header's CheckSum (4 bytes)
  size_t security_entry_at = 0;   // data directory 4: file offset, size (4 + 4 bytes)
};

// True and *fields set when head (the file's first bytes) holds the headers
// up to the security directory entry; false for anything else.
bool FindPeFields(const std::string& head, PeFields* fields);

// The security directory's file offset and size, or {0, 0} when head is no
// PE file or names none.
std::pair<uint32_t, uint32_t> PeSecurityDirectory(const std::string& head);

// The PE checksum of the whole file image, computed as the system's image
// help library does: 16-bit little-endian words summed with the carry
// folded back, the checksum field taken as zero, plus the file's length.
uint32_t PeChecksum(const std::string& image, size_t checksum_at);

// Makes image (a whole file) a plain unsigned program when it carries a
// security directory entry: clears the entry and writes the checksum of
// the result. The certificate table itself is not in image when it was cut
// at the entry's offset. Returns false and leaves image unchanged when it
// is no PE file or names no security directory.
bool StripPeSignatureEntry(std::string& image);
