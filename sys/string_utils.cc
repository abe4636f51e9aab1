#include "sys/string_utils.h"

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

std::string ShortForMessage(const std::string& text) {
  constexpr size_t kLongest = 100, kHead = 60, kTail = 36;
  if (text.size() <= kLongest) return text;
  return text.substr(0, kHead) + "..." + text.substr(text.size() - kTail);
}

std::string DescribeBytes(int64_t bytes) {
  std::string text = std::to_string(bytes) + " bytes";
  if (bytes < (int64_t{1} << 20)) return text;
  // Tenths of a MiB, rounded up: the figure never looks smaller than it is.
  constexpr int64_t kMiB = int64_t{1} << 20;
  int64_t whole = bytes / kMiB;
  int64_t tenth = ((bytes % kMiB) * 10 + kMiB - 1) / kMiB;
  if (tenth == 10) ++whole, tenth = 0;
  return text + " (" + std::to_string(whole) + "." + std::to_string(tenth) + " MiB)";
}
