#include "config/ini_utils.h"

#include "platform/errors.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses digits in base 10 or 16 from text[pos..]; false on an empty run, a
// foreign character or a value above limit.
bool ParseDigits(const std::string& text, size_t pos, int base, uint64_t limit, uint64_t* out) {
  if (pos >= text.size()) return false;
  uint64_t value = 0;
  for (; pos < text.size(); ++pos) {
    int digit = HexDigit(text[pos]);
    if (digit < 0 || digit >= base) return false;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (value > limit) return false;
  }
  *out = value;
  return true;
}

bool TryStrToInt(const std::string& text, int32_t* out) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  uint64_t value = 0;
  size_t hex_start = std::string::npos;
  if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
    hex_start = pos + 1;
  } else if (pos + 1 < text.size() && text[pos] == '0' &&
             (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    hex_start = pos + 2;
  }
  if (hex_start != std::string::npos) {
    if (!ParseDigits(text, hex_start, 16, 0xFFFFFFFFull, &value)) return false;
    *out = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
  }
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  if (!ParseDigits(text, pos, 10, negative ? 2147483648ull : 2147483647ull, &value)) return false;
  *out = negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
  return true;
}

}  // namespace

int32_t StrToInt(const std::string& text) {
  int32_t value = 0;
  if (!TryStrToInt(text, &value)) {
    Throw<EConvertError>("'" + text + "' is not a valid integer value");
  }
  return value;
}

std::string IniString(const IniFile& ini, const std::string& section, const std::string& key) {
  return ini.ReadString(section, key, "error");
}

int32_t IniInt(const IniFile& ini, const std::string& section, const std::string& key) {
  return StrToInt(ini.ReadString(section, key, "0"));
}
