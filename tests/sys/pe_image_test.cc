// The PE fields a copy of the program edits: found only in PE headers,
// the checksum computed as the signing tools compute it, and a signed
// image made plain.
#include "sys/pe_image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Le(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

const std::string kDos = "MZ" + std::string(0x3A, '\0') + Le(0x40, 4);

// A 64-bit image: headers with 16 empty data directories, then 36 bytes of
// code; 364 bytes in all.
std::string Pe64() {
  std::string coff = "PE" + std::string(2, '\0') + Le(0x8664, 2) + Le(0, 2) +
                     std::string(12, '\0') + Le(112 + 16 * 8, 2) + Le(0x22, 2);
  std::string optional =
      Le(0x20b, 2) + std::string(106, '\0') + Le(16, 4) + std::string(16 * 8, '\0');
  return kDos + coff + optional + std::string(36, '\x90');
}

// A 32-bit image whose checksum field holds 0xDEADBEEF, then 300 varied bytes.
std::string Pe32() {
  std::string coff = "PE" + std::string(2, '\0') + Le(0x14c, 2) + Le(0, 2) +
                     std::string(12, '\0') + Le(96 + 16 * 8, 2) + Le(0x102, 2);
  std::string optional = Le(0x10b, 2) + std::string(62, '\0') + Le(0xDEADBEEF, 4) +
                         std::string(24, '\0') + Le(16, 4) + std::string(16 * 8, '\0');
  std::string body;
  for (int i = 0; i < 300; ++i) body += static_cast<char>((i * 7 + 3) & 0xFF);
  return kDos + coff + optional + body;
}

constexpr size_t kChecksum = 0x40 + 24 + 64;
constexpr size_t kSecurity64 = 0x40 + 24 + 112 + 4 * 8;
constexpr size_t kSecurity32 = 0x40 + 24 + 96 + 4 * 8;

uint32_t Field(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

TEST(PeImage, FindsTheFieldsOfBothKinds) {
  PeFields f;
  ASSERT_TRUE(FindPeFields(Pe64(), &f));
  EXPECT_EQ(f.checksum_at, kChecksum);
  EXPECT_EQ(f.security_entry_at, kSecurity64);
  ASSERT_TRUE(FindPeFields(Pe32(), &f));
  EXPECT_EQ(f.checksum_at, kChecksum);
  EXPECT_EQ(f.security_entry_at, kSecurity32);
}

// The values `osslsigncode verify` reports as "Calculated PE checksum" for
// these very files.
TEST(PeImage, ChecksumMatchesTheSigningTools) {
  EXPECT_EQ(PeChecksum(Pe64(), kChecksum), 0x5505u);
  EXPECT_EQ(PeChecksum(Pe32(), kChecksum), 0xEEB7u);
}

// An odd last byte counts as a word of its own (0x90 here), and the length
// one more. (osslsigncode leaves such a byte out; signed files are never of
// odd length, and the image help library counts it.)
TEST(PeImage, OddLastByteCounts) {
  EXPECT_EQ(PeChecksum(Pe64() + "\x90", kChecksum), 0x5505u + 0x90 + 1);
}

TEST(PeImage, NoFieldsInWhatIsNoPeFile) {
  std::string bad_magic = Pe64();
  bad_magic.replace(0x40 + 24, 2, Le(0x107, 2));
  std::string four_directories = Pe64();
  four_directories.replace(0x40 + 24 + 108, 4, Le(4, 4));
  std::string lfanew_past_end = Pe64();
  lfanew_past_end.replace(0x3C, 4, Le(0xFFFFFFF0, 4));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "just some text that is long enough to hold an e_lfanew field......"},
      {"no PE signature", kDos + std::string(400, 'x')},
      {"cut inside the directories", Pe64().substr(0, kSecurity64 + 4)},
      {"unknown optional header", bad_magic},
      {"only four directories", four_directories},
      {"e_lfanew past the end", lfanew_past_end},
  };
  for (const auto& c : cases) {
    PeFields f;
    EXPECT_FALSE(FindPeFields(c.bytes, &f)) << c.what;
    std::string image = c.bytes;
    EXPECT_FALSE(StripPeSignatureEntry(image)) << c.what;
    EXPECT_EQ(image, c.bytes) << c.what;
  }
}

// A signed program cut before its certificate table: the entry is cleared
// and the checksum is that of the result; nothing else changes.
TEST(PeImage, SignedImageBecomesAPlainProgram) {
  for (bool is64 : {true, false}) {
    SCOPED_TRACE(is64 ? "64-bit" : "32-bit");
    const std::string plain = is64 ? Pe64() : Pe32();
    const size_t entry = is64 ? kSecurity64 : kSecurity32;
    std::string image = plain;
    image.replace(entry, 8, Le(plain.size() + 3, 4) + Le(0x1234, 4));
    image.replace(kChecksum, 4, Le(0x0BADF00D, 4));
    EXPECT_EQ(PeSecurityDirectory(image), std::make_pair(uint32_t(plain.size() + 3), 0x1234u));

    ASSERT_TRUE(StripPeSignatureEntry(image));
    EXPECT_EQ(PeSecurityDirectory(image), std::make_pair(0u, 0u));
    EXPECT_EQ(Field(image, kChecksum), is64 ? 0x5505u : 0xEEB7u);
    std::string expected = plain;
    expected.replace(kChecksum, 4, image.substr(kChecksum, 4));
    EXPECT_EQ(image, expected);
  }
}

TEST(PeImage, UnsignedImageIsLeftAsItIs) {
  std::string image = Pe32();
  EXPECT_FALSE(StripPeSignatureEntry(image));
  EXPECT_EQ(image, Pe32());
}

}  // namespace
