// Read access to an INI file, with the rules of the system's profile-string
// service: section and key names match without regard to ASCII case; blanks
// around a value are dropped and one matching pair of enclosing double or
// single quotes is removed; a missing file, section or key yields the
// caller's default, while a key with nothing after '=' yields the empty text;
// a value is cut to its first 2047 characters. Opening never fails.
//
// On Windows the reads go to GetPrivateProfileStringA; elsewhere a reader of
// our own follows the same rules.
#pragma once

#include <string>

class IniFile {
 public:
  explicit IniFile(std::string path) : path_(std::move(path)) {}

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) const;

  const std::string& path() const { return path_; }

  // Longest value returned; longer ones are cut.
  static constexpr size_t kMaxValue = 2047;

 private:
  std::string path_;
};
