/*
 * Checks that a license file exists and is within the size limit, then reads it into memory in one
 * go and evens out its line ends.
 */
#include "app/license_text.h"

#include "config/app_list.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"

std::string LicenseFileProblem(const std::string& path) {
  Env& env = Env::Default();
  if (!env.FileExists(path)) return "not found";
  const int64_t size = env.FileSize(path);
  // A file of exactly kMaxLicenseBytes still passes.
  if (size > kMaxLicenseBytes) {
    return std::to_string(size) + " bytes, larger than the " + std::to_string(kMaxLicenseBytes) +
           " bytes a license may have";
  }
  return "";
}

std::string ReadLicenseText(const std::string& path) {
  const std::string problem = LicenseFileProblem(path);
  if (!problem.empty()) Throw<Exception>("The license " + path + " cannot be shown: " + problem);
  FileStream file(path, FileMode::kOpenRead);
  // Read up to the limit only: the file may have grown since it was measured.
  const int64_t size = file.Size() < kMaxLicenseBytes ? file.Size() : kMaxLicenseBytes;
  std::string bytes(static_cast<size_t>(size), '\0');
  // The cap above keeps the size within int32_t; an empty file skips the read and gives "".
  if (!bytes.empty()) file.ReadBuffer(&bytes[0], static_cast<int32_t>(bytes.size()));
  return WithCrLf(bytes);
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // Looks back in the input, not in out: "a\n\nb" becomes "a\r\n\r\nb", while a CR without LF
    // stays alone.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}
