// The single-file installer's trailer reader (FindAppendedMedium) on a file
// in memory. Two ways in, chosen by the first byte's low bit:
//
//   0: the rest is the whole file. The reader may say "no medium", find one
//      (everything it reports must then hold: the trailer rebuilt from the
//      offset, the length and the archive's CRC-64 is the file's last 40
//      bytes before any certificate table, and only zero bytes lie between)
//      or raise "the archive <name> is damaged", and nothing else.
//   1: the rest is split into a program and an archive (at the second
//      byte), bundled the way mkpkg does; the reader must find exactly that
//      medium. Then one byte (chosen by the third byte) is changed: in the
//      medium, padding or trailer that is damage; in the program it changes
//      nothing.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/appended_medium.h"
#include "fuzz/fuzz_streams.h"
#include "platform/errors.h"
#include "sys/crc64.h"
#include "sys/pe_image.h"

namespace {

const char kName[] = "fuzz.exe";

enum class Outcome { kNone, kFound, kDamaged };

Outcome Find(const std::string& file, AppendedMedium* medium) {
  MemoryFile stream(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  try {
    return FindAppendedMedium(stream, kName, medium) ? Outcome::kFound : Outcome::kNone;
  } catch (const Exception& e) {
    if (std::string(e.what()) != std::string("the archive ") + kName + " is damaged") {
      std::fprintf(stderr, "unexpected error: %s\n", e.what());
      CHECK(false);
    }
    return Outcome::kDamaged;
  }
}

std::string Digest(const std::string& bytes) {
  Crc64::Digest d = Crc64::Of(bytes.data(), bytes.size());
  return std::string(d.begin(), d.end());
}

// Where the trailer must end, from the headers alone.
size_t TrailerEnd(const std::string& file) {
  auto [offset, length] = PeSecurityDirectory(file.substr(0, 64 * 1024));
  return offset > 0 && length > 0 && offset <= file.size() ? offset : file.size();
}

bool Unsigned(const std::string& file) {
  return PeSecurityDirectory(file.substr(0, 64 * 1024)) == std::make_pair(0u, 0u);
}

void CheckFound(const std::string& file, const AppendedMedium& m) {
  const size_t end = TrailerEnd(file);
  CHECK(end >= static_cast<size_t>(kBundleTrailerSize));
  const size_t trailer_at = end - kBundleTrailerSize;
  CHECK(m.offset > 0 && m.length > 0);
  const size_t archive_end = static_cast<size_t>(m.offset + m.length);
  CHECK(archive_end <= trailer_at && trailer_at - archive_end < 8);
  const std::string archive = file.substr(static_cast<size_t>(m.offset), static_cast<size_t>(m.length));
  CHECK(file.substr(trailer_at, kBundleTrailerSize) == BundleTrailer(m.offset, m.length, Digest(archive)));
  CHECK(file.substr(archive_end, trailer_at - archive_end).find_first_not_of('\0') == std::string::npos);
}

void RawFile(const std::string& file) {
  AppendedMedium medium;
  if (Find(file, &medium) == Outcome::kFound) CheckFound(file, medium);
}

void BuiltBundle(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const size_t split = data[0] % size;
  const size_t flip_at = data[1];
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string program = rest.substr(0, split);
  const std::string archive = rest.substr(std::min(split, rest.size()));
  if (program.empty() || archive.empty()) return;
  const size_t body = program.size() + archive.size() + kBundleTrailerSize;
  const std::string bundle =
      program + archive + std::string((8 - body % 8) % 8, '\0') +
      BundleTrailer(static_cast<int64_t>(program.size()), static_cast<int64_t>(archive.size()),
                    Digest(archive));
  // A program naming a certificate table is refused by mkpkg; so is one cut
  // inside its own headers, which would then run on into the archive.
  if (!Unsigned(bundle)) return;
  AppendedMedium medium;
  CHECK(Find(bundle, &medium) == Outcome::kFound);
  CHECK(medium.offset == static_cast<int64_t>(program.size()));
  CHECK(medium.length == static_cast<int64_t>(archive.size()));

  std::string changed = bundle;
  const size_t at = flip_at * 131 % changed.size();
  changed[at] = static_cast<char>(changed[at] ^ 0x5A);
  AppendedMedium again;
  const Outcome outcome = Find(changed, &again);
  // A change that makes headers running on into the archive name a
  // certificate table moves the trailer's place: any answer but a crash or
  // another error will do then.
  if (!Unsigned(changed)) return;
  if (at >= program.size()) {
    CHECK(outcome == Outcome::kDamaged);
  } else {
    CHECK(outcome == Outcome::kFound);
    CHECK(again.offset == medium.offset && again.length == medium.length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    BuiltBundle(data + 1, size - 1);
  } else {
    RawFile(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  return 0;
}
