// Our own reader of INI files for POSIX systems. The file is read afresh on
// every call, as the system service does, so a changed file is seen at once.
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ini_file.h"
#include "platform/names.h"
#include "platform/posix/native_path.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string Trim(const std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

std::string Unquote(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& default_value) const {
  std::ifstream in(NativePath(path_), std::ios::binary);
  if (!in) return default_value;
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    std::string text = Trim(line);
    if (text.empty() || text[0] == ';') continue;
    if (text[0] == '[') {
      size_t close = text.find(']');
      std::string name = Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      in_section = EqualsIgnoringAsciiCase(name, section);
      continue;
    }
    if (!in_section) continue;
    size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    if (!EqualsIgnoringAsciiCase(Trim(text.substr(0, eq)), key)) continue;
    std::string value = Unquote(Trim(text.substr(eq + 1)));
    if (value.size() > kMaxValue) value.resize(kMaxValue);
    return value;
  }
  return default_value;
}
