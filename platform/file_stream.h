// A buffered file stream. Opening raises EFOpenError ("Cannot open file %s")
// or EFCreateError ("Cannot create file %s") with the path. Reads and writes
// go through a 64 KiB buffer, so that callers moving a few bytes per call
// cost no system call per call; exact reads and writes keep the base class's
// errors. Close() writes out what is buffered and raises EWriteError when the
// system refuses it; the destructor closes too but cannot report, so writers
// call Close() themselves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/stream.h"

class FileStream : public Stream {
 public:
  FileStream(const std::string& path, FileMode mode);
  ~FileStream() override;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  void Close();
  const std::string& path() const { return path_; }

 private:
  void FlushWrites();
  void DropReadAhead();

  std::string path_;
  std::unique_ptr<RawFile> file_;
  std::vector<char> buffer_;
  // Read-ahead: bytes [read_pos_, read_end_) of buffer_ are unread file data.
  size_t read_pos_ = 0;
  size_t read_end_ = 0;
  // Write-behind: bytes [0, write_len_) of buffer_ wait to be written.
  size_t write_len_ = 0;
};
