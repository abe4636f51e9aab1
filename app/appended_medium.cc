#include "app/appended_medium.h"

#include <algorithm>
#include <memory>

#include "install/archive_checksum.h"
#include "install/package_archive.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/names.h"
#include "stream/stream_rle.h"
#include "sys/file_lib.h"
#include "sys/path_utils.h"
#include "sys/string_utils.h"

namespace {

constexpr size_t kMarkerSize = 8;
constexpr size_t kSecondMarker = kBundleTrailerSize - kMarkerSize;

std::string Le64(int64_t v) {
  std::string s;
  for (int i = 0; i < 8; ++i) s += static_cast<char>(static_cast<uint64_t>(v) >> (8 * i));
  return s;
}

uint64_t ReadLe(const std::string& b, size_t at, int size) {
  uint64_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

std::string ReadAt(FileStream& file, int64_t at, int64_t count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  file.SetPosition(at);
  if (count > 0) file.ReadBuffer(&bytes[0], static_cast<int32_t>(count));
  return bytes;
}

// The security directory's file offset and size, or {0, 0}.
std::pair<int64_t, int64_t> SecurityDirectory(FileStream& file, int64_t size) {
  if (size < 0x40) return {0, 0};
  std::string dos = ReadAt(file, 0, 0x40);
  if (dos.compare(0, 2, "MZ") != 0) return {0, 0};
  const int64_t pe = static_cast<int64_t>(ReadLe(dos, 0x3C, 4));
  if (pe <= 0 || pe + 24 + 2 > size) return {0, 0};
  std::string head = ReadAt(file, pe, 24 + 2);
  if (head.compare(0, 4, std::string("PE\0\0", 4)) != 0) return {0, 0};
  const uint64_t magic = ReadLe(head, 24, 2);
  // Data directories follow the fixed part of the optional header; the
  // count of directories is its last field.
  const int64_t fixed = magic == 0x20b ? 112 : magic == 0x10b ? 96 : -1;
  if (fixed < 0 || pe + 24 + fixed + 5 * 8 > size) return {0, 0};
  const int64_t count_at = pe + 24 + fixed - 4;
  if (ReadLe(ReadAt(file, count_at, 4), 0, 4) < 5) return {0, 0};
  std::string entry = ReadAt(file, pe + 24 + fixed + 4 * 8, 8);
  return {static_cast<int64_t>(ReadLe(entry, 0, 4)), static_cast<int64_t>(ReadLe(entry, 4, 4))};
}

int64_t TrailerEnd(FileStream& file) {
  const int64_t size = file.Size();
  auto [offset, length] = SecurityDirectory(file, size);
  if (offset > 0 && length > 0 && offset <= size) return offset;
  return size;
}

// Reads at most the window's bytes from a file it owns.
class WindowStream : public Stream {
 public:
  WindowStream(std::unique_ptr<FileStream> file, int64_t offset, int64_t length)
      : file_(std::move(file)), left_(length) {
    file_->SetPosition(offset);
  }
  int32_t Read(void* buffer, int32_t count) override {
    auto n = static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), left_));
    if (n == 0) return 0;
    int32_t got = file_->Read(buffer, n);
    left_ -= got;
    return got;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

 private:
  std::unique_ptr<FileStream> file_;
  int64_t left_;
};

bool IsSetupExe(const std::string& name) { return EqualsIgnoringAsciiCase(name, "setup.exe"); }

}  // namespace

std::string BundleTrailer(int64_t offset, int64_t length, const std::string& digest) {
  return std::string(kBundleMarker, kMarkerSize) + Le64(offset) + Le64(length) + digest +
         std::string(kBundleMarker, kMarkerSize);
}

int64_t BundleEnd(const std::string& exe_path) {
  FileStream file(exe_path, FileMode::kOpenReadShared);
  return TrailerEnd(file);
}

bool FindAppendedMedium(const std::string& exe_path, AppendedMedium* found) {
  FileStream file(exe_path, FileMode::kOpenReadShared);
  const int64_t end = TrailerEnd(file);
  if (end < kBundleTrailerSize) return false;
  const int64_t trailer_at = end - kBundleTrailerSize;
  std::string trailer = ReadAt(file, trailer_at, kBundleTrailerSize);
  const std::string marker(kBundleMarker, kMarkerSize);
  if (trailer.compare(0, kMarkerSize, marker) != 0 &&
      trailer.compare(kSecondMarker, kMarkerSize, marker) != 0) {
    return false;
  }
  const auto offset = static_cast<int64_t>(ReadLe(trailer, kMarkerSize, 8));
  const auto length = static_cast<int64_t>(ReadLe(trailer, kMarkerSize + 8, 8));
  const std::string damaged = "the archive " + exe_path + " is damaged";
  // The archive ends within the 7 bytes of padding before the trailer.
  if (offset <= 0 || length <= 0 || offset > trailer_at || length > trailer_at - offset ||
      trailer_at - (offset + length) >= 8) {
    throw Exception(damaged);
  }
  std::string padding = ReadAt(file, offset + length, trailer_at - (offset + length));
  file.SetPosition(offset);
  const Crc64::Digest digest = HashBytes(file, length);
  const std::string expected =
      BundleTrailer(offset, length, std::string(digest.begin(), digest.end()));
  if (trailer != expected || padding.find_first_not_of('\0') != std::string::npos) {
    throw Exception(damaged);
  }
  found->offset = offset;
  found->length = length;
  return true;
}

int64_t ProgramImageLength(const std::string& exe_path) {
  AppendedMedium medium;
  if (FindAppendedMedium(exe_path, &medium)) return medium.offset;
  FileStream file(exe_path, FileMode::kOpenReadShared);
  return file.Size();
}

void CopyFilePrefix(const std::string& from, int64_t length, const std::string& to) {
  FileStream in(from, FileMode::kOpenReadShared);
  FileStream out(to, FileMode::kCreate);
  if (length > 0) out.CopyFrom(in, length);
  out.Close();
}

StringList UnpackAppendedMedium(const std::string& exe_path, const AppendedMedium& medium,
                                const std::string& folder) {
  RLEdecodeFilter archive(std::make_unique<WindowStream>(
      std::make_unique<FileStream>(exe_path, FileMode::kOpenReadShared), medium.offset, medium.length));
  StringList names;
  ReadFileList(names, archive);
  for (const std::string& name : names) {
    if (IsSetupExe(name)) {
      throw Exception("the medium appended to " + exe_path + " brings its own " + name);
    }
  }
  StringList written;
  try {
    for (const std::string& name : names) {
      std::string path = JoinPath(folder, name);
      ForceDirectories(ExtractFilePath(path));
      FileStream file(path, FileMode::kCreate);
      written.push_back(name);
      ReadBody(archive, file);
      file.Close();
    }
  } catch (...) {
    RemoveUnpackedMedium(folder, written);
    throw;
  }
  return written;
}

std::string CommandLineTail(const std::string& command_line) {
  size_t end;
  if (!command_line.empty() && command_line[0] == '"') {
    end = command_line.find('"', 1);
    end = end == std::string::npos ? command_line.size() : end + 1;
  } else {
    // Blanks as the parameters are split: every code from 1 to 32.
    end = 0;
    while (end < command_line.size() && !IsBlank(command_line[end])) ++end;
  }
  return command_line.substr(end);
}

void RemoveUnpackedMedium(const std::string& folder, const StringList& names) {
  Env& env = Env::Default();
  for (const std::string& name : names) env.RemoveFile(JoinPath(folder, name));
  RemoveEmptyDirs(folder);
}
