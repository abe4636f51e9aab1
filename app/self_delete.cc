#include "app/self_delete.h"

#include "platform/env.h"
#include "platform/file_stream.h"
#include "platform/shell.h"
#include "sys/stream_io.h"

namespace {

constexpr size_t kShortPathBuffer = 1024;

}  // namespace

void AppendSelfDeleteEntry(const std::string& wininit_path, const std::string& short_path) {
  Env& env = Env::Default();
  FileMode mode = env.FileExists(wininit_path) ? FileMode::kOpenWrite : FileMode::kCreate;
  FileStream file(wininit_path, mode);
  file.Seek(0, SeekOrigin::kEnd);
  WriteTextLine("", file);
  WriteTextLine("[rename]", file);
  WriteTextLine("NUL=" + short_path, file);
  file.Close();
}

std::string GetShortPath(const std::string& path) {
  // The system call works in a fixed buffer; a longer path has no short form.
  if (path.size() >= kShortPathBuffer) return path;
  return ShortPath(path);
}
