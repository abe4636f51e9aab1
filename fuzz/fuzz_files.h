// A scratch folder for the targets whose code under test reads files by
// name: made once per process, each input overwriting the same few files,
// and removed when the process ends normally. Below TMPDIR when set, else
// in memory (/dev/shm) where there is one: the install log is flushed to
// disk when it is closed, and on a disk that flush took most of an input's
// time.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "fuzz/fuzz_streams.h"

namespace scratch_detail {

inline std::set<std::string>& Files() {
  static std::set<std::string> files;
  return files;
}

inline std::string MakeFolder() {
  Files();  // made first, so that it still stands when the folder goes
  const char* tmp = std::getenv("TMPDIR");
  struct stat shm;
  const bool in_memory = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode);
  std::string pattern = std::string(tmp && *tmp ? tmp
                                    : in_memory ? "/dev/shm"
                                                : "/tmp") +
                        "/fuzz-XXXXXX";
  CHECK(mkdtemp(&pattern[0]) != nullptr);
  return pattern;
}

}  // namespace scratch_detail

// The folder's path, with no trailing separator.
inline const std::string& ScratchFolder() {
  static const std::string folder = scratch_detail::MakeFolder();
  static const bool cleanup = std::atexit([] {
                                for (const std::string& path : scratch_detail::Files())
                                  std::remove(path.c_str());
                                ::rmdir(ScratchFolder().c_str());
                              }) == 0;
  (void)cleanup;
  return folder;
}

// Writes bytes as the whole of the scratch folder's file name; returns its
// path. Other files the code under test writes there must be named to
// ScratchFile too, so that they go with the folder.
inline std::string ScratchFile(const std::string& name) {
  const std::string path = ScratchFolder() + "/" + name;
  scratch_detail::Files().insert(path);
  return path;
}

inline std::string WriteScratchFile(const std::string& name, const std::string& bytes) {
  const std::string path = ScratchFile(name);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  CHECK(file != nullptr);
  CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  CHECK(std::fclose(file) == 0);
  return path;
}
