// .xz streams for tests, made with liblzma itself.
#pragma once

#include <lzma.h>

#include <cstdlib>
#include <string>

// One stream of plain: LZMA2 at preset 1, with the given check.
inline std::string LzmaStream(const std::string& plain, lzma_check check = LZMA_CHECK_CRC64) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 1);
  lzma_filter chain[2] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::string out(lzma_stream_buffer_bound(plain.size()), '\0');
  size_t size = 0;
  lzma_ret ret = lzma_stream_buffer_encode(chain, check, nullptr,
                                           reinterpret_cast<const uint8_t*>(plain.data()),
                                           plain.size(), reinterpret_cast<uint8_t*>(&out[0]),
                                           &size, out.size());
  out.resize(ret == LZMA_OK ? size : 0);
  return out;
}

// The stream of plain with its first block header rewritten to name a
// dictionary of dict_size bytes (and its CRC-32 made to match): a stream
// whose decoder needs that much memory, without an encoder that takes it.
inline std::string LzmaStreamWithDictionary(const std::string& plain, uint32_t dict_size) {
  std::string coded = LzmaStream(plain);
  constexpr size_t kStreamHeader = 12;
  lzma_filter filters[LZMA_FILTERS_MAX + 1];
  lzma_block block{};
  block.version = 1;
  block.check = LZMA_CHECK_CRC64;
  block.filters = filters;
  auto* header = reinterpret_cast<uint8_t*>(&coded[kStreamHeader]);
  block.header_size = lzma_block_header_size_decode(header[0]);
  if (lzma_block_header_decode(&block, nullptr, header) != LZMA_OK) return "";
  static_cast<lzma_options_lzma*>(filters[0].options)->dict_size = dict_size;
  const bool written = lzma_block_header_encode(&block, header) == LZMA_OK;
  for (size_t i = 0; filters[i].id != LZMA_VLI_UNKNOWN; ++i) free(filters[i].options);
  return written ? coded : "";
}
