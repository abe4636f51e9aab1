#include "install/archive_checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "install/package_archive.h"
#include "lzma_streams.h"
#include "memory_stream.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "stream/archive_coding.h"
#include "stream/stream_rle.h"
#include "sys/path_utils.h"
#include "sys/stream_io.h"
#include "test_dir.h"
#include "test_util.h"
#include "zstd_frames.h"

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

// Literal packets of up to 127 bytes, the last `last` decoded bytes in a
// packet of their own: the coded file ends in the decoded bytes' end.
std::string LiteralCoded(const std::string& plain, size_t last) {
  std::string coded;
  const size_t split = plain.size() - last;
  for (size_t at = 0; at < plain.size();) {
    size_t n = std::min<size_t>(127, (at < split ? split : plain.size()) - at);
    coded += static_cast<char>(n);
    coded += plain.substr(at, n);
    at += n;
  }
  return coded;
}

// An archive made without a checksum whose last file is one of our sealed
// archives, stored as written: its last bytes are the marker, and coded so
// that its final packet is a literal one of 32 bytes, its last 33 bytes
// look like a packet throughout. It is read as before, and gives the
// sealed archive back.
TEST(ArchiveChecksum, ArchiveWithoutChecksumMayEndInTheMarker) {
  TestDir dir;
  const std::string inner = Sealed(PlainArchive());
  MemoryStream layout;
  WriteInt32(layout, 2);
  WriteCountedString(layout, "notes.txt");
  WriteCountedString(layout, "inner.pkg");
  WriteCountedString(layout, "some notes");
  WriteCountedString(layout, inner);
  for (size_t last : {size_t{32}, size_t{100}}) {
    const std::string coded = LiteralCoded(layout.bytes(), last);
    ASSERT_EQ(coded.substr(coded.size() - 8), std::string(kChecksumMarker, 8));
    ASSERT_EQ(coded.substr(coded.size() - kChecksumPacketSize),
              inner.substr(inner.size() - kChecksumPacketSize));
    std::string path = dir.Write("outer.pkg", coded);
    EXPECT_EQ(VerifyArchiveChecksum(path), ArchiveChecksum::kAbsent) << "last packet " << last;

    MemoryStream decoded(Decoded(coded));
    StringList names;
    ReadFileList(names, decoded);
    MemoryStream notes, body;
    ReadBody(decoded, notes);
    ReadBody(decoded, body);
    EXPECT_EQ(names, (StringList{"notes.txt", "inner.pkg"}));
    EXPECT_EQ(body.bytes(), inner);
  }
}

// Decoded bytes after the last body belong to no archive mkpkg writes; with
// the marker at the end they are taken for a damaged packet, as are a
// layout cut short and a body size that does not fit.
TEST(ArchiveChecksum, MarkerAfterAnythingButAnExactLayoutIsDamage) {
  TestDir dir;
  const std::string plain = Decoded(PlainArchive());
  const std::string fake_packet = Sealed("x").substr(2);  // the packet's 32 bytes
  const std::string cases[] = {
      plain + "extra" + fake_packet,
      plain.substr(0, plain.size() - 10) + fake_packet,
      plain + fake_packet.substr(1),  // one byte short of a checksum packet
  };
  for (const std::string& decoded : cases) {
    std::string path = dir.Write("d.pkg", LiteralCoded(decoded, 32));
    try {
      VerifyArchiveChecksum(path);
      ADD_FAILURE() << decoded.size() << " decoded bytes went unnoticed";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), DamagedMessage(path));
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

// The self-checking codings are checked by decoding them whole, also when
// one byte of their magic is changed, which makes the file read as
// run-length: it would otherwise pass as an archive without a checksum.
TEST(ArchiveChecksum, SelfCheckedArchivesAreDecodedWholeEvenWithADamagedMagic) {
  TestDir dir;
  struct Coding {
    const char* name;
    std::string coded;
    size_t magic_size;
  };
  for (const Coding& coding : {Coding{"Zstandard", ZstdFrame(PlainArchive()), kZstdMagicSize},
                               Coding{"LZMA", LzmaStream(PlainArchive()), kLzmaMagicSize}}) {
    SCOPED_TRACE(coding.name);
    std::string path = dir.Write("c.pkg", coding.coded);
    EXPECT_EQ(VerifyArchiveChecksum(path), ArchiveChecksum::kIntact);
    for (size_t at = 0; at < coding.magic_size; ++at) {
      std::string damaged = coding.coded;
      damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
      path = dir.Write("c.pkg", damaged);
      EXPECT_EQ(ErrorOf([&] { VerifyArchiveChecksum(path); }), DamagedMessage(path)) << at;
    }
    path = dir.Write("c.pkg", coding.coded.substr(0, coding.coded.size() - 1));
    EXPECT_EQ(ErrorOf([&] { VerifyArchiveChecksum(path); }), DamagedMessage(path));
  }
}

}  // namespace
