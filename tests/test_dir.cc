#include "test_dir.h"

#include <atomic>
#include <chrono>
#include <vector>

#include "platform/env.h"
#include "platform/file_stream.h"

namespace {

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

std::string TempRoot() {
#ifdef _WIN32
  const char* tmp = std::getenv("TEMP");
  std::string root = tmp ? tmp : "C:\\";
#else
  const char* tmp = std::getenv("TMPDIR");
  std::string root = tmp ? tmp : "/tmp";
#endif
  if (root.back() != kSep) root += kSep;
  return root;
}

}  // namespace

TestDir::TestDir() {
  static std::atomic<int> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = TempRoot() + "setup-test-" + std::to_string(stamp) + "-" + std::to_string(counter++);
  Env::Default().CreateDirectories(path_);
  path_ += kSep;
}

TestDir::~TestDir() {
  std::string dir = path_.substr(0, path_.size() - 1);
  RemoveTree(dir);
}

std::string TestDir::Write(const std::string& name, const std::string& bytes) const {
  std::string full = path_ + name;
  size_t cut = full.find_last_of("\\/");
  Env::Default().CreateDirectories(full.substr(0, cut));
  FileStream out(full, FileMode::kCreate);
  out.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  out.Close();
  return full;
}

std::string TestDir::Read(const std::string& name) const {
  std::string full = name.rfind(path_, 0) == 0 ? name : path_ + name;
  if (!Env::Default().FileExists(full)) return "<missing>";
  FileStream in(full, FileMode::kOpenRead);
  std::string bytes(static_cast<size_t>(in.Size()), '\0');
  in.ReadBuffer(&bytes[0], static_cast<int32_t>(bytes.size()));
  return bytes;
}

bool TestDir::Exists(const std::string& name) const {
  std::string full = name.rfind(path_, 0) == 0 ? name : path_ + name;
  return Env::Default().FileExists(full) || Env::Default().DirectoryExists(full);
}
