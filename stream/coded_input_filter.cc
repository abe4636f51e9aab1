/*
 * Reads coded bytes from the owned source into one fixed buffer, each read overwriting the last,
 * so a decoder must use up its input before asking for more.
 */
#include "stream/coded_input_filter.h"

#include "platform/errors.h"

namespace {

constexpr size_t kReadAhead = 32 * 1024;

}  // namespace

CodedInputFilter::CodedInputFilter(std::unique_ptr<Stream> source)
    : source_(std::move(source)), input_(kReadAhead) {}

int32_t CodedInputFilter::Write(const void*, int32_t) {
  Throw<EWriteError>("This filter does not support writing.");
}

size_t CodedInputFilter::ReadSource() {
  if (source_ended_) return 0;
  int32_t got = source_->Read(input_.data(), static_cast<int32_t>(input_.size()));
  // Checked before the count can reach a decoder, which would otherwise read past the buffer.
  if (got < 0 || static_cast<size_t>(got) > input_.size()) {
    Throw<EStreamError>("buffer inconsistent");
  }
  if (got == 0) source_ended_ = true;
  return static_cast<size_t>(got);
}
