/*
 * Reads one INI value through the system's profile call; a value longer than kMaxValue characters
 * comes back cut to that length.
 */
#include <windows.h>

#include "platform/ini_file.h"

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& default_value) const {
  char buffer[kMaxValue + 1];
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), default_value.c_str(),
                                     buffer, sizeof buffer, path_.c_str());
  return std::string(buffer, n);
}
