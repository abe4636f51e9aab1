// Building the bytes of our files in tests: 32-bit little-endian integers,
// counted strings, package archives, and their run-length coding as plain
// literal packets.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline std::string Int32Bytes(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

inline std::string Counted(const std::string& text) {
  return Int32Bytes(static_cast<int32_t>(text.size())) + text;
}

using ArchiveFiles = std::vector<std::pair<std::string, std::string>>;  // name, body

// The decoded layout: count, name table, then each body with its size.
inline std::string ArchiveLayout(const ArchiveFiles& files) {
  std::string out = Int32Bytes(static_cast<int32_t>(files.size()));
  for (const auto& file : files) out += Counted(file.first);
  for (const auto& file : files) out += Counted(file.second);
  return out;
}

// Codes bytes as literal packets of at most 127 bytes each.
inline std::string LiteralPackets(const std::string& plain) {
  std::string out;
  for (size_t at = 0; at < plain.size(); at += 127) {
    std::string piece = plain.substr(at, 127);
    out += static_cast<char>(piece.size());
    out += piece;
  }
  return out;
}
