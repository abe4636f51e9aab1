#include "sys/version_order.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/names.h"

namespace {

struct Part {
  bool numeric = true;
  std::string digits;  // without leading zeros; "" is zero
  std::string text;    // after the digits, or the whole part; lower case
};

bool IsSeparator(char c) { return c == '.' || c == '-' || c == '_' || c == '+'; }

Part ParsePart(const std::string& raw) {
  Part part;
  size_t i = 0;
  while (i < raw.size() && std::isdigit(static_cast<unsigned char>(raw[i]))) ++i;
  part.numeric = i > 0 || raw.empty();
  const size_t first = raw.find_first_not_of('0');
  part.digits = raw.substr(std::min(first, i), i - std::min(first, i));
  part.text = AsciiLower(raw.substr(i));
  return part;
}

std::vector<Part> ParseVersion(const std::string& version) {
  const size_t begin = version.find_first_not_of(" \t");
  const size_t end = version.find_last_not_of(" \t");
  std::vector<Part> parts;
  if (begin == std::string::npos) return parts;
  std::string raw;
  for (size_t i = begin; i <= end; ++i) {
    if (IsSeparator(version[i])) {
      parts.push_back(ParsePart(raw));
      raw.clear();
    } else {
      raw += version[i];
    }
  }
  parts.push_back(ParsePart(raw));
  return parts;
}

int Sign(int value) { return (value > 0) - (value < 0); }

int ComparePart(const Part& a, const Part& b) {
  if (a.numeric != b.numeric) return a.numeric ? 1 : -1;
  if (a.numeric) {
    // Compared as digit strings, so that no length of number overflows.
    if (a.digits.size() != b.digits.size()) return a.digits.size() < b.digits.size() ? -1 : 1;
    if (const int order = a.digits.compare(b.digits)) return Sign(order);
  }
  return Sign(a.text.compare(b.text));
}

}  // namespace

int CompareVersions(const std::string& a, const std::string& b) {
  const std::vector<Part> left = ParseVersion(a);
  const std::vector<Part> right = ParseVersion(b);
  const Part zero;
  for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    const int order =
        ComparePart(i < left.size() ? left[i] : zero, i < right.size() ? right[i] : zero);
    if (order != 0) return order;
  }
  return 0;
}
