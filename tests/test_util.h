// Small helpers shared by the tests.
#pragma once

#include <functional>
#include <string>

#include "platform/errors.h"
#include "platform/file_stream.h"

// The message of the Exception that action raises, or "" when none.
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

// Every byte of a file. Read as a reader among others: under Wine the
// shell may still hold a shortcut just saved open for reading.
inline std::string FileBytes(const std::string& path) {
  FileStream in(path, FileMode::kOpenReadShared);
  std::string bytes(static_cast<size_t>(in.Size()), '\0');
  if (!bytes.empty()) in.ReadBuffer(&bytes[0], static_cast<int32_t>(bytes.size()));
  return bytes;
}
