#include "app/run_trace.h"

#include <memory>

#include "platform/env.h"
#include "platform/errors.h"

RunTrace::RunTrace(const std::string& path) : path_(path) {
  if (!Env::Default().OpenFile(path, FileMode::kCreate)) throw EFCreateError(path);
}

void RunTrace::Line(const std::string& text) {
  if (path_.empty()) return;
  std::unique_ptr<RawFile> file = Env::Default().OpenFile(path_, FileMode::kOpenWrite);
  if (!file) throw EFOpenError(path_);
  const std::string line = text + "\r\n";
  const int64_t size = static_cast<int64_t>(line.size());
  if (file->Seek(0, SeekOrigin::kEnd) < 0 || file->Write(line.data(), size) != size ||
      !file->Close()) {
    throw EWriteError();
  }
}
