#include "sys/string_utils.h"

#include <algorithm>

#include "platform/env.h"
#include "platform/shell.h"

std::string ReplaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement) {
  if (pattern.empty()) return text;
  std::string result;
  size_t from = 0;
  for (size_t at; (at = text.find(pattern, from)) != std::string::npos; from = at + pattern.size()) {
    result.append(text, from, at - from);
    result += replacement;
  }
  result.append(text, from, std::string::npos);
  return result;
}

void AddBackslash(std::string& s) {
  if (s.empty() || s.back() != '\\') s += '\\';
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  std::string joined = dir;
  AddBackslash(joined);
  return joined + name;
}

std::string ExtractFilePath(const std::string& path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string ExtractFileName(const std::string& path) {
  return path.substr(ExtractFilePath(path).size());
}

std::string GetExeDir() {
  std::string exe = Env::Default().ExePath();
#ifndef _WIN32
  // Native builds report a POSIX path; its folder ends at the last slash.
  size_t slash = exe.find_last_of('/');
  if (slash != std::string::npos && ExtractFilePath(exe).size() <= slash) {
    return exe.substr(0, slash + 1);
  }
#endif
  std::string dir = ExtractFilePath(exe);
  AddBackslash(dir);
  return dir;
}

int32_t ReadInt32(Stream& stream) {
  unsigned char bytes[4];
  stream.ReadBuffer(bytes, 4);
  uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                   static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return static_cast<int32_t>(value);
}

void WriteInt32(Stream& stream, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                            static_cast<unsigned char>(v >> 16),
                            static_cast<unsigned char>(v >> 24)};
  stream.WriteBuffer(bytes, 4);
}

std::string ReadCountedString(Stream& stream) {
  int32_t count = ReadInt32(stream);
  std::string text;
  // Read in bounded pieces: a damaged count must not allocate gigabytes
  // before the stream turns out to be short.
  constexpr int32_t kPiece = 64 * 1024;
  while (count > 0) {
    int32_t n = std::min(count, kPiece);
    size_t old = text.size();
    text.resize(old + static_cast<size_t>(n));
    stream.ReadBuffer(&text[old], n);
    count -= n;
  }
  return text;
}

void WriteCountedString(Stream& stream, const std::string& text) {
  WriteInt32(stream, static_cast<int32_t>(text.size()));
  stream.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
}

void WriteTextLine(const std::string& text, Stream& stream) {
  stream.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  stream.WriteBuffer("\r\n", 2);
}

std::string BrowseForFolder(const std::string& title, void* owner) {
  return PickFolder(title, owner);
}
