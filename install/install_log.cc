#include "install/install_log.h"

#include <memory>

#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "sys/path_utils.h"
#include "sys/stream_io.h"

namespace {

// The one log of the process: written after LogCreate, read after LogOpen.
std::unique_ptr<FileStream> LogStream;
// Entries written so far, or the count read by LogOpen.
int32_t LogCount = 0;

void RequireNoOpenLog() {
  if (LogStream) Throw<Exception>("an install log is already open");
}

FileStream& OpenLog() {
  if (!LogStream) Throw<Exception>("no install log is open");
  return *LogStream;
}

// Closes the log whatever happens; a failure to write out what was buffered
// still reaches the caller.
void CloseLog() {
  std::unique_ptr<FileStream> log = std::move(LogStream);
  log->Close();
}

}  // namespace

void LogCreate(const std::string& path, const std::string& group) {
  RequireNoOpenLog();
  ForceDirectories(ExtractFilePath(path));
  auto log = std::make_unique<FileStream>(path, FileMode::kCreate);
  LogCount = 0;
  WriteInt32(*log, LogCount);
  WriteCountedString(*log, group);
  LogStream = std::move(log);
}

void LogAdd(const std::string& path) {
  FileStream& log = OpenLog();
  ++LogCount;
  WriteCountedString(log, path);
}

void LogFinish() {
  FileStream& log = OpenLog();
  try {
    log.SetPosition(0);
    WriteInt32(log, LogCount);
  } catch (...) {
    LogStream.reset();
    throw;
  }
  CloseLog();
}

std::string LogOpen(const std::string& path) {
  RequireNoOpenLog();
  auto log = std::make_unique<FileStream>(path, FileMode::kOpenRead);
  LogCount = ReadInt32(*log);
  std::string group = ReadCountedString(*log);
  LogStream = std::move(log);
  return group;
}

void LogClose() {
  OpenLog();
  CloseLog();
}

void LogDeleteFiles() {
  LogDeleteFilesFiltered([](const std::string&, void*) { return true; }, nullptr);
}

std::vector<std::string> LogReadEntries() {
  std::vector<std::string> entries;
  LogDeleteFilesFiltered(
      [](const std::string& path, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(path);
        return false;
      },
      &entries);
  return entries;
}

void LogDeleteFilesFiltered(bool (*keep)(const std::string& path, void* context), void* context) {
  FileStream& log = OpenLog();
  try {
    for (int32_t i = 0; i < LogCount; ++i) {
      std::string path = ReadCountedString(log);
      // A file that is already gone or cannot be deleted changes nothing
      // for the entries after it.
      if (keep(path, context)) Env::Default().RemoveFile(path);
    }
  } catch (...) {
    LogStream.reset();
    throw;
  }
  CloseLog();
}
