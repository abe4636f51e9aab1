#include "platform/file_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"

namespace {
constexpr size_t kBufferSize = 64 * 1024;
}

FileStream::FileStream(const std::string& path, FileMode mode)
    : path_(path), file_(Env::Default().OpenFile(path, mode)) {
  if (!file_) {
    if (mode == FileMode::kCreate) Throw<EFCreateError>(path);
    Throw<EFOpenError>(path);
  }
  buffer_.resize(kBufferSize);
}

FileStream::~FileStream() {
  if (!file_) return;
  try {
    Close();
  } catch (const Exception&) {
    // A destructor cannot report; writers call Close() and see the error.
  }
}

void FileStream::Close() {
  if (!file_) return;
  // A failed flush leaves the file open; the destructor then closes it.
  FlushWrites();
  bool closed = file_->Close();
  file_.reset();
  if (!closed) throw EWriteError();
}

void FileStream::FlushWrites() {
  if (write_len_ == 0) return;
  size_t len = write_len_;
  write_len_ = 0;
  if (file_->Write(buffer_.data(), static_cast<int64_t>(len)) != static_cast<int64_t>(len)) {
    throw EWriteError();
  }
}

void FileStream::DropReadAhead() {
  if (read_pos_ < read_end_) {
    file_->Seek(-static_cast<int64_t>(read_end_ - read_pos_), SeekOrigin::kCurrent);
  }
  read_pos_ = read_end_ = 0;
}

int32_t FileStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || !file_) return 0;
  FlushWrites();
  char* out = static_cast<char*>(buffer);
  size_t wanted = static_cast<size_t>(count);
  size_t done = 0;
  while (done < wanted) {
    if (read_pos_ == read_end_) {
      size_t left = wanted - done;
      if (left >= buffer_.size()) {
        // Large reads bypass the buffer.
        int64_t got = file_->Read(out + done, static_cast<int64_t>(left));
        if (got <= 0) break;
        done += static_cast<size_t>(got);
        continue;
      }
      int64_t got = file_->Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
      if (got <= 0) break;
      read_pos_ = 0;
      read_end_ = static_cast<size_t>(got);
    }
    size_t n = std::min(wanted - done, read_end_ - read_pos_);
    std::memcpy(out + done, buffer_.data() + read_pos_, n);
    read_pos_ += n;
    done += n;
  }
  return static_cast<int32_t>(done);
}

int32_t FileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0 || !file_) return 0;
  DropReadAhead();
  const char* in = static_cast<const char*>(buffer);
  size_t n = static_cast<size_t>(count);
  if (write_len_ + n > buffer_.size()) {
    FlushWrites();
    if (n >= buffer_.size()) {
      int64_t put = file_->Write(in, static_cast<int64_t>(n));
      return put < 0 ? 0 : static_cast<int32_t>(put);
    }
  }
  std::memcpy(buffer_.data() + write_len_, in, n);
  write_len_ += n;
  return count;
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
  if (!file_) return 0;
  if (origin == SeekOrigin::kCurrent && offset == 0) {
    // Position queries are frequent; answer them without moving the file.
    int64_t here = file_->Seek(0, SeekOrigin::kCurrent);
    return here + static_cast<int64_t>(write_len_) - static_cast<int64_t>(read_end_ - read_pos_);
  }
  FlushWrites();
  DropReadAhead();
  return file_->Seek(offset, origin);
}
