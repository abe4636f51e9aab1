#include "install/archive_checksum.h"

#include <gtest/gtest.h>

#include <string>

#include "install/package_archive.h"
#include "memory_stream.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "stream/stream_rle.h"
#include "sys/path_utils.h"
#include "sys/stream_io.h"
#include "test_dir.h"

namespace {

// Coded bytes of a two-file archive (literal and repeat packets), as a
// packer without checksums wrote them.
std::string PlainArchive() {
  MemoryStream layout;
  WriteInt32(layout, 2);
  WriteCountedString(layout, "readme.txt");
  WriteCountedString(layout, "data\\zeros.bin");
  WriteCountedString(layout, "hi");
  WriteCountedString(layout, std::string(300, '\0'));
  std::string plain = layout.bytes();
  std::string coded;
  for (size_t at = 0; at < plain.size();) {
    size_t run = 1;
    while (at + run < plain.size() && run < 127 && plain[at + run] == plain[at]) ++run;
    if (run >= 3) {
      coded += static_cast<char>(0x80 | run);
      coded += plain[at];
      at += run;
    } else {
      std::string piece = plain.substr(at, 1);
      coded += static_cast<char>(1);
      coded += piece;
      at += 1;
    }
  }
  return coded;
}

std::string Sealed(const std::string& coded) {
  MemoryStream out;
  HashingStream hashed(out);
  hashed.WriteBuffer(coded.data(), static_cast<int32_t>(coded.size()));
  hashed.WriteChecksumPacket();
  return out.bytes();
}

// Everything the decoding stream delivers for these coded bytes.
std::string Decoded(const std::string& coded) {
  RLEdecodeFilter filter(std::make_unique<MemoryStream>(coded));
  std::string out;
  char buffer[512];
  for (int32_t n; (n = filter.Read(buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  return out;
}

std::string DamagedMessage(const std::string& path) {
  return "the archive " + path + " is damaged";
}

TEST(ArchiveChecksum, SealedArchiveVerifiesAndReadsLikeThePlainOne) {
  TestDir dir;
  const std::string plain = PlainArchive();
  const std::string sealed = Sealed(plain);
  ASSERT_EQ(sealed.size(), plain.size() + kChecksumPacketSize);
  std::string path = dir.Write("a.pkg", sealed);
  EXPECT_EQ(VerifyArchiveChecksum(path), ArchiveChecksum::kIntact);

  // A reader that knows nothing of checksums finds the same layout: the
  // packet only adds decoded bytes after the last body.
  std::string decoded = Decoded(sealed);
  EXPECT_EQ(decoded.substr(0, Decoded(plain).size()), Decoded(plain));
  MemoryStream layout(decoded);
  StringList names;
  ReadFileList(names, layout);
  MemoryStream first, second;
  ReadBody(layout, first);
  ReadBody(layout, second);
  EXPECT_EQ(names, (StringList{"readme.txt", "data\\zeros.bin"}));
  EXPECT_EQ(first.bytes(), "hi");
  EXPECT_EQ(second.bytes(), std::string(300, '\0'));
}

TEST(ArchiveChecksum, ArchivesWithoutChecksumAreReadAsBefore) {
  TestDir dir;
  const std::string cases[] = {"", std::string(1, '\0'), PlainArchive(),
                               // Longer than a packet, so the tail is looked at.
                               PlainArchive() + PlainArchive()};
  for (const std::string& coded : cases) {
    EXPECT_EQ(VerifyArchiveChecksum(dir.Write("old.pkg", coded)), ArchiveChecksum::kAbsent)
        << coded.size() << " bytes";
  }
}

// Every single byte of a sealed archive, changed in three ways, is found:
// inside the coded layout, in the packet's control byte, in either copy of
// the marker, in the covered length and in the digest.
TEST(ArchiveChecksum, AnyChangedByteIsDamage) {
  TestDir dir;
  const std::string sealed = Sealed(PlainArchive());
  for (size_t at = 0; at < sealed.size(); ++at) {
    for (int change : {0x01, 0x80, 0xFF}) {
      std::string damaged = sealed;
      damaged[at] = static_cast<char>(damaged[at] ^ change);
      std::string path = dir.Write("d.pkg", damaged);
      try {
        VerifyArchiveChecksum(path);
        ADD_FAILURE() << "byte " << at << " xor " << change << " went unnoticed";
      } catch (const Exception& e) {
        EXPECT_EQ(e.what(), DamagedMessage(path));
      }
    }
  }
}

TEST(ArchiveChecksum, MissingFileFailsToOpen) {
  TestDir dir;
  std::string path = JoinPath(dir.path(), "absent.pkg");
  try {
    VerifyArchiveChecksum(path);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.what(), "Cannot open file " + path);
  }
}

}  // namespace
