#include "app/appended_medium.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "install/archive_checksum.h"
#include "install/package_archive.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/names.h"
#include "stream/archive_coding.h"
#include "sys/path_utils.h"
#include "sys/pe_image.h"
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

std::string ReadAt(Stream& file, int64_t at, int64_t count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  file.SetPosition(at);
  if (count > 0) file.ReadBuffer(&bytes[0], static_cast<int32_t>(count));
  return bytes;
}

// The first bytes of a file, enough for the PE headers of any program the
// linkers make.
constexpr int64_t kHeadBytes = 64 * 1024;

int64_t TrailerEnd(Stream& file) {
  const int64_t size = file.Size();
  auto [offset, length] = PeSecurityDirectory(ReadAt(file, 0, std::min(size, kHeadBytes)));
  if (offset > 0 && length > 0 && offset <= size) return offset;
  return size;
}

// Reads at most the window's bytes from a stream it does not own.
class WindowStream : public Stream {
 public:
  WindowStream(Stream& file, int64_t offset, int64_t length) : file_(&file), left_(length) {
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
  Stream* file_;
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
  return FindAppendedMedium(file, exe_path, found);
}

bool FindAppendedMedium(Stream& file, const std::string& exe_path, AppendedMedium* found) {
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
    Throw<Exception>(damaged);
  }
  std::string padding = ReadAt(file, offset + length, trailer_at - (offset + length));
  file.SetPosition(offset);
  const Crc64::Digest digest = HashBytes(file, length);
  const std::string expected =
      BundleTrailer(offset, length, std::string(digest.begin(), digest.end()));
  if (trailer != expected || padding.find_first_not_of('\0') != std::string::npos) {
    Throw<Exception>(damaged);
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

void CopyProgramImage(Stream& from, int64_t length, const std::string& to) {
  if (length > kMaxProgramImage) {
    Throw<Exception>("The program image of " + std::to_string(length) +
                     " bytes is too large to copy");
  }
  std::string image = ReadAt(from, 0, std::max<int64_t>(length, 0));
  // A signed program's headers name a certificate table past the image's
  // end and hold the checksum of the signed file: signing tools would call
  // the copy damaged.
  StripPeSignatureEntry(image);
  FileStream out(to, FileMode::kCreate);
  if (!image.empty()) out.WriteBuffer(image.data(), static_cast<int32_t>(image.size()));
  out.Close();
}

StringList UnpackAppendedMedium(Stream& file, const std::string& exe_path,
                                const AppendedMedium& medium, const std::string& folder) {
  std::unique_ptr<MyStreamFilter> archive =
      OpenArchiveDecoder(std::make_unique<WindowStream>(file, medium.offset, medium.length));
  StringList names;
  ReadFileList(names, *archive);
  for (const std::string& name : names) {
    if (IsSetupExe(name)) {
      Throw<Exception>("the medium appended to " + exe_path + " brings its own " + name);
    }
  }
  std::vector<char> piece;
  for (const std::string& name : names) {
    std::string path = JoinPath(folder, name);
    ForceDirectories(ExtractFilePath(path));
    FileStream file(path, FileMode::kCreate);
    ReadBody(*archive, file, piece);
    file.Close();
  }
  return names;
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

void RemoveUnpackedMedium(const std::string& folder) { RemoveTree(folder); }
