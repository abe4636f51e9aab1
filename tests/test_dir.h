// A fresh temporary folder for one test, removed with everything in it.
#pragma once

#include <string>

class TestDir {
 public:
  TestDir();
  ~TestDir();
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  // The folder's path, with a trailing separator.
  const std::string& path() const { return path_; }
  // Writes a file below the folder (creating its parents) with these bytes.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The bytes of a file, or "<missing>".
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};
