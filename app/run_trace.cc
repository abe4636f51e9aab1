#include "app/run_trace.h"

#include "platform/errors.h"

RunTrace::RunTrace(const std::string& path)
    : file_(Env::Default().OpenFile(path, FileMode::kCreate)) {
  if (!file_) throw EFCreateError(path);
}

void RunTrace::Line(const std::string& text) {
  if (!file_) return;
  const std::string line = text + "\r\n";
  if (file_->Write(line.data(), static_cast<int64_t>(line.size())) !=
      static_cast<int64_t>(line.size())) {
    throw EWriteError();
  }
}
