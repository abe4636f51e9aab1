/*
 * Writes trace lines through one file handle held from constructor to destructor; a failed open
 * raises, a failed write is only remembered.
 */
#include "app/run_trace.h"

#include "platform/errors.h"

RunTrace::RunTrace() = default;

RunTrace::RunTrace(const std::string& path, Start start) : path_(path) {
  const bool fresh = start == Start::kFresh;
  file_ =
      Env::Default().OpenFile(path, fresh ? FileMode::kCreateShared : FileMode::kOpenWriteShared);
  if (!file_ && fresh) Throw<EFCreateError>(path);
  if (!file_) Throw<EFOpenError>(path);
}

RunTrace::~RunTrace() {
  if (file_) file_->Close();
}

void RunTrace::Line(const std::string& text) {
  if (!file_) return;
  const std::string line = text + "\r\n";
  const int64_t size = static_cast<int64_t>(line.size());
  // The seek is repeated because this handle's own position doesn't follow another process's
  // appends; a short write counts as failure.
  if (file_->Seek(0, SeekOrigin::kEnd) >= 0 && file_->Write(line.data(), size) == size) return;
  if (failure_.empty()) failure_ = "Cannot write to the trace " + path_;
}
