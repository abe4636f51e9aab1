// Arbitrary coded bytes through RLEdecodeFilter, compared with the plain
// reference decoder: read in varied sizes from a source that gives short
// reads and may fail part-way, and written in varied chunks in the writing
// direction.
//
// Input: 6 control bytes, then the coded bytes.
//   [0]     the source gives at most 1 + b % 64 bytes per Read
//   [1]     0: the source never fails; otherwise it raises EReadError
//           "source gone" once it has given (b - 1) * 8 bytes
//   [2..5]  read sizes, used in turn: b < 200 is b itself (0 included),
//           200..254 is (b - 200) * 97, 255 is -1
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_streams.h"
#include "fuzz/reference_rle.h"
#include "platform/errors.h"
#include "stream/stream_rle.h"

namespace {

constexpr size_t kControlBytes = 6;
// Repeat packets let 8 KiB of input decode to half a megabyte, and every
// decoded byte costs the instrumented decoder (and the byte-wise reads a
// setup may ask for) several hundred nanoseconds: such inputs ran at a few
// per second and dragged the whole run to about 1,500 inputs a second. Past
// this many decoded bytes (sixteen times the 4096-byte rings, so every
// wrap-around is reached) an input shows nothing new and is passed over.
constexpr size_t kMaxDecoded = 64 * 1024;

int32_t ReadSize(uint8_t b) {
  if (b < 200) return b;
  if (b < 255) return (b - 200) * 97;
  return -1;
}

struct Setup {
  int32_t source_chunk;
  long fail_after;  // -1: never
  int32_t read_sizes[4];
  const uint8_t* coded;
  size_t coded_size;
};

Setup ParseSetup(const uint8_t* data, size_t size) {
  Setup s;
  s.source_chunk = 1 + data[0] % 64;
  s.fail_after = data[1] == 0 ? -1 : (data[1] - 1) * 8L;
  bool any_positive = false;
  for (int i = 0; i < 4; ++i) {
    s.read_sizes[i] = ReadSize(data[2 + i]);
    any_positive |= s.read_sizes[i] > 0;
  }
  if (!any_positive) s.read_sizes[3] = 1;
  s.coded = data + kControlBytes;
  s.coded_size = size - kControlBytes;
  return s;
}

// Reads the filter dry in the setup's read sizes. Every read must deliver
// exactly what was asked until the decoded stream ends, and the bytes must
// be the reference's. Returns what was delivered before the source failed.
std::string ReadAll(const Setup& s, const std::string& expected, bool* source_failed) {
  int source_reads = 0;
  // The largest read size; static, as a fresh buffer per input costs an
  // allocation, a clearing and a poisoning of 24 KiB each time.
  static char buffer[255 * 97];
  std::string got;
  *source_failed = false;
  RLEdecodeFilter filter(std::make_unique<ChunkedSource>(s.coded, s.coded_size, s.source_chunk,
                                                         s.fail_after, &source_reads));
  try {
    for (size_t turn = 0;; ++turn) {
      const int32_t want = s.read_sizes[turn % 4];
      const int reads_before = source_reads;
      const int32_t n = filter.Read(buffer, want);
      if (want <= 0) {
        CHECK(n == 0);
        CHECK(source_reads == reads_before);
        continue;
      }
      CHECK(n >= 0 && n <= want);
      CHECK(got.size() + static_cast<size_t>(n) <= expected.size());
      CHECK(std::memcmp(buffer, expected.data() + got.size(), static_cast<size_t>(n)) == 0);
      got.append(buffer, static_cast<size_t>(n));
      if (n < want) break;
    }
    CHECK(got == expected);
    CHECK(filter.Read(buffer, 1) == 0);
  } catch (const EReadError& e) {
    CHECK(s.fail_after >= 0);
    CHECK(std::string(e.what()) == "source gone");
    *source_failed = true;
  }
  CHECK(filter.Position() == 0 && filter.Size() == 0);
  return got;
}

// The writing direction: the coded bytes handed to Write in chunks of the
// read sizes, then Flush; the sink must hold the reference's bytes.
void WriteAll(const Setup& s, const std::string& expected) {
  auto owned_sink = std::make_unique<StringSink>();
  StringSink* sink = owned_sink.get();
  std::unique_ptr<RLEdecodeFilter> filter = RLEdecodeFilter::ForWriting(std::move(owned_sink));
  size_t at = 0;
  for (size_t turn = 0; at < s.coded_size; ++turn) {
    int32_t want = s.read_sizes[turn % 4];
    if (want <= 0) continue;
    want = static_cast<int32_t>(std::min(static_cast<size_t>(want), s.coded_size - at));
    int32_t n = filter->Write(s.coded + at, want);
    if (n == 0) {
      filter->Flush();
      n = filter->Write(s.coded + at, want);
    }
    CHECK(n > 0 && n <= want);
    at += static_cast<size_t>(n);
  }
  filter->Flush();
  CHECK(sink->bytes == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kControlBytes) return 0;
  const Setup s = ParseSetup(data, size);
  const std::string expected = ReferenceDecode(s.coded, s.coded_size);
  if (expected.size() > kMaxDecoded) return 0;

  bool source_failed = false;
  std::string got = ReadAll(s, expected, &source_failed);
  if (!source_failed) CHECK(got == expected);

  WriteAll(s, expected);
  return 0;
}
