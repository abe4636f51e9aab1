// A coded package archive read as the installer reads it: ReadFileList
// through RLEdecodeFilter, then ReadBody for each name into a memory sink.
// The names, the bodies and the error (if any) must match a plain parse of
// the reference decoder's output.
//
// Input: 1 control byte (the source gives at most 1 + b % 64 bytes per
// Read), then the coded archive.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/comma_text.h"
#include "fuzz/fuzz_streams.h"
#include "fuzz/plain_fields.h"
#include "fuzz/reference_rle.h"
#include "install/package_archive.h"
#include "platform/errors.h"
#include "stream/stream_rle.h"
#include "sys/path_safety.h"
#include "sys/string_utils.h"

namespace {

struct Contents {
  StringList names;
  std::vector<std::string> bodies;
  std::string error;  // empty when the whole archive was read
};

// Walks decoded bytes field by field, as simply as possible.
class PlainParser {
 public:
  explicit PlainParser(const std::string& bytes) : bytes_(bytes) {}

  bool Int32(int32_t* value) {
    if (!PlainInt32(bytes_, at_, value)) return false;
    at_ += 4;
    return true;
  }
  bool Bytes(int32_t count, std::string* out) {
    if (count <= 0) {
      out->clear();
      return true;
    }
    if (bytes_.size() - at_ < static_cast<size_t>(count)) return false;
    *out = bytes_.substr(at_, static_cast<size_t>(count));
    at_ += static_cast<size_t>(count);
    return true;
  }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

Contents ReferenceContents(const std::string& decoded) {
  Contents c;
  PlainParser p(decoded);
  const std::string kShort = "Stream read error";
  int32_t count;
  if (!p.Int32(&count)) return {{}, {}, kShort};
  // The reader refuses absurd counts and lengths before it reads on.
  if (count > kMaxArchiveFiles) {
    c.error = "Too many files in archive: " + std::to_string(count) + ", at most " +
              std::to_string(kMaxArchiveFiles) + " are allowed";
    return c;
  }
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t length;
    std::string name;
    if (!p.Int32(&length)) return {c.names, {}, kShort};
    if (length > kMaxArchiveNameLength) {
      c.error = "File name too long in archive: " + std::to_string(length) + " bytes, at most " +
                std::to_string(kMaxArchiveNameLength) + " are allowed";
      return c;
    }
    if (length > 0) total += length;
    if (total > kMaxArchiveNameBytes) {
      c.error = "File names too long in archive: more than " +
                std::to_string(kMaxArchiveNameBytes) + " bytes in all";
      return c;
    }
    if (!p.Bytes(length, &name)) return {c.names, {}, kShort};
    std::string reason = UnsafeRelativePathReason(name);
    if (!reason.empty()) {
      c.error = "Unsafe file name in archive: \"" + ShortForMessage(name) + "\" (" + reason + ")";
      return c;
    }
    c.names.push_back(name);
  }
  // Names that are one Windows file are refused together, once all are read.
  const std::string clash = NameClashReason(c.names);
  if (!clash.empty()) {
    c.error = "Unsafe file names in archive: " + clash;
    return c;
  }
  for (size_t i = 0; i < c.names.size(); ++i) {
    int32_t size;
    std::string body;
    if (!p.Int32(&size)) {
      c.error = kShort;
      return c;
    }
    if (size < 0) {
      c.error = "Invalid file size in archive: " + std::to_string(size);
      return c;
    }
    if (!p.Bytes(size, &body)) {
      c.error = kShort;
      return c;
    }
    c.bodies.push_back(body);
  }
  return c;
}

Contents ReadArchive(const uint8_t* coded, size_t size, int32_t chunk) {
  Contents c;
  int source_reads = 0;
  RLEdecodeFilter filter(std::make_unique<ChunkedSource>(coded, size, chunk, -1, &source_reads));
  try {
    ReadFileList(c.names, filter);
    for (size_t i = 0; i < c.names.size(); ++i) {
      StringSink file;
      try {
        ReadBody(filter, file);
      } catch (...) {
        // A body cut short must not be reported as complete; what did
        // arrive is a prefix of the body.
        c.bodies.push_back(file.bytes);
        throw;
      }
      c.bodies.push_back(file.bytes);
    }
  } catch (const Exception& e) {
    c.error = e.what();
  }
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* coded = data + 1;
  const size_t coded_size = size - 1;
  const Contents expected = ReferenceContents(ReferenceDecode(coded, coded_size));
  const Contents got = ReadArchive(coded, coded_size, 1 + data[0] % 64);

  // what() is a C string: a name with a NUL byte ends the message there.
  if (got.error != expected.error.c_str()) {
    std::fprintf(stderr, "error: got \"%s\", expected \"%s\"\n", got.error.c_str(), expected.error.c_str());
    CHECK(false);
  }
  // Names read before a failure stay in the list, as the installer sees it.
  CHECK(got.names == expected.names);
  // Complete bodies match exactly; the one that failed (if any) is extra.
  CHECK(got.bodies.size() == expected.bodies.size() ||
        (got.bodies.size() == expected.bodies.size() + 1 && !got.error.empty()));
  for (size_t i = 0; i < expected.bodies.size(); ++i) CHECK(got.bodies[i] == expected.bodies[i]);
  return 0;
}
