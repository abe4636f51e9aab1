// Throughput of the archive decoding path: RLEdecodeFilter::Read on 64 MiB
// of mixed content, next to memcpy of the same 64 MiB as the ceiling, and
// the block moves of RingBuffer; and of the writing side: mkpkg's encoder
// and the archive checksum.
//
//   stream_bench --benchmark_filter=Decode|Memcpy
//
// Compare the bytes_per_second columns: the decoder aims at a quarter of
// memcpy or better.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/mixed_content.h"
#include "stream/ring_buffer.h"
#include "stream/stream_rle.h"
#include "sys/crc64.h"
#include "tools/mkpkg/rle_encoder.h"

namespace {

constexpr size_t kDecodedSize = 64u << 20;

// Reads a borrowed buffer, so that each benchmark iteration wraps the same
// coded bytes without copying them.
class BorrowedBytes : public Stream {
 public:
  explicit BorrowedBytes(const std::string& bytes) : bytes_(bytes) {}
  int32_t Read(void* buffer, int32_t count) override {
    if (count <= 0) return 0;
    size_t n = std::min(static_cast<size_t>(count), bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
};

// Collects what is written to it.
class StringSink : public Stream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override {
    if (count > 0) bytes.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    return count;
  }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
  std::string bytes;
};

// Coded as mkpkg codes package content.
std::string Encode(const std::string& plain) {
  StringSink sink;
  RleEncodeStream encoder(sink);
  encoder.WriteBuffer(plain.data(), static_cast<int32_t>(plain.size()));
  encoder.Finish();
  return sink.bytes;
}

struct Corpus {
  std::string plain;
  std::string coded;
};

const Corpus& TheCorpus() {
  static const Corpus* corpus = [] {
    auto* c = new Corpus;
    c->plain = MixedContent(kDecodedSize, 1);
    c->coded = Encode(c->plain);
    return c;
  }();
  return *corpus;
}

// Decodes everything in reads of read_size bytes; returns the bytes
// delivered. Keeps only the last chunk, as a file copy would.
size_t DecodeAll(const std::string& coded, std::vector<char>& chunk) {
  RLEdecodeFilter filter(std::make_unique<BorrowedBytes>(coded));
  size_t total = 0;
  int32_t n;
  while ((n = filter.Read(chunk.data(), static_cast<int32_t>(chunk.size()))) > 0) {
    total += static_cast<size_t>(n);
    benchmark::DoNotOptimize(chunk.data());
  }
  return total;
}

bool DecodesCorrectly(const Corpus& corpus) {
  RLEdecodeFilter filter(std::make_unique<BorrowedBytes>(corpus.coded));
  std::string out(corpus.plain.size() + 1, '\0');
  size_t total = 0;
  int32_t n;
  while (total < out.size() &&
         (n = filter.Read(&out[total], static_cast<int32_t>(std::min<size_t>(65536, out.size() - total)))) > 0) {
    total += static_cast<size_t>(n);
  }
  out.resize(total);
  return out == corpus.plain;
}

void BM_DecodeRle(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  if (!DecodesCorrectly(corpus)) {
    state.SkipWithError("decoded bytes differ from the input");
    return;
  }
  std::vector<char> chunk(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    size_t total = DecodeAll(corpus.coded, chunk);
    if (total != corpus.plain.size()) {
      state.SkipWithError("decoded size differs from the input");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.plain.size()));
  state.counters["coded_MiB"] = static_cast<double>(corpus.coded.size()) / (1 << 20);
}
// 4: the integer reads of the name table; 65536: the chunk of CopyFrom,
// which moves every file body.
BENCHMARK(BM_DecodeRle)->Arg(4)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  std::vector<char> out(corpus.plain.size(), 1);
  for (auto _ : state) {
    std::memcpy(out.data(), corpus.plain.data(), corpus.plain.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.plain.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// One Write and one Read of the same block; bytes counts the block once.
// A block size that does not divide 4096 makes the indexes wrap.
void BM_RingBufferBlocks(benchmark::State& state) {
  const size_t block = static_cast<size_t>(state.range(0));
  std::vector<char> in(block, 'x');
  std::vector<char> out(block);
  auto ring = std::make_unique<RingBuffer>();
  for (auto _ : state) {
    int32_t put = ring->Write(in.data(), static_cast<int32_t>(block));
    int32_t got = ring->Read(out.data(), put);
    benchmark::DoNotOptimize(got);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block));
}
BENCHMARK(BM_RingBufferBlocks)->Arg(16)->Arg(1000)->Arg(4096);

// mkpkg's encoder on the same 64 MiB (bytes counts the input).
void BM_EncodeRle(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  for (auto _ : state) {
    std::string coded = Encode(corpus.plain);
    if (coded != corpus.coded) {
      state.SkipWithError("the coding changed between runs");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.plain.size()));
}
BENCHMARK(BM_EncodeRle)->Unit(benchmark::kMillisecond);

// The archive checksum: CRC-64 over the coded bytes, the pass the
// installer makes before it writes anything (bytes counts the coded input).
void BM_ArchiveChecksum(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  for (auto _ : state) {
    Crc64::Digest d = Crc64::Of(corpus.coded.data(), corpus.coded.size());
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.coded.size()));
}
BENCHMARK(BM_ArchiveChecksum)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
