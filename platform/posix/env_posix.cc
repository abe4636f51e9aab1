// POSIX side of Env: Windows-style paths are mapped onto the native file
// system by turning every backslash into a slash.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/names.h"
#include "platform/posix/in_use_posix.h"
#include "platform/posix/native_path.h"

namespace {

// What Windows refuses for a path that a running program holds (simulated
// for the tests, see in_use_posix.h).
bool HeldAgainst(const std::string& path, bool program_may) {
  SimulatedHold hold;
  if (!SimulatedHoldOf(path, &hold)) return false;
  return !(program_may && hold == SimulatedHold::kProgram);
}

class PosixFile : public RawFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  int64_t Read(void* buffer, int64_t count) override {
    char* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
      ssize_t got = ::read(fd_, out + done, static_cast<size_t>(count - done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return done > 0 ? done : -1;
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  int64_t Write(const void* buffer, int64_t count) override {
    const char* in = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
      ssize_t put = ::write(fd_, in + done, static_cast<size_t>(count - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return done > 0 ? done : -1;
      done += put;
    }
    return done;
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    int whence = origin == SeekOrigin::kBeginning ? SEEK_SET
                 : origin == SeekOrigin::kCurrent ? SEEK_CUR
                                                  : SEEK_END;
    return ::lseek(fd_, static_cast<off_t>(offset), whence);
  }

  bool Close() override {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

  bool Flush() override { return ::fdatasync(fd_) == 0; }

 private:
  int fd_;
};

class PosixEnv : public Env {
 public:
  std::unique_ptr<RawFile> OpenFile(const std::string& path, FileMode mode) override {
    if (path.empty()) return nullptr;
    const bool reads = mode == FileMode::kOpenRead || mode == FileMode::kOpenReadShared;
    if (!reads && HeldAgainst(path, false)) return nullptr;
    int flags = O_CLOEXEC;
    switch (mode) {
      case FileMode::kOpenRead:
      case FileMode::kOpenReadShared: flags |= O_RDONLY; break;
      case FileMode::kOpenWrite:
      case FileMode::kOpenWriteShared: flags |= O_RDWR; break;
      case FileMode::kCreate:
      case FileMode::kCreateShared: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    std::string native = NativePath(path);
    struct stat st;
    if (::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
    int fd = ::open(native.c_str(), flags, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFile>(fd);
  }

  bool FileExists(const std::string& path) override {
    struct stat st;
    return ::stat(NativePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  bool DirectoryExists(const std::string& path) override {
    struct stat st;
    return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  bool CreateDirectories(const std::string& path) override {
    std::string native = NativePath(WithoutTrailingSeparators(path));
    if (native.empty()) return false;
    if (DirectoryExists(native)) return true;
    size_t slash = native.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
      if (!CreateDirectories(native.substr(0, slash))) return false;
    }
    return ::mkdir(native.c_str(), 0755) == 0 || DirectoryExists(native);
  }

  bool RemoveFile(const std::string& path) override {
    if (HeldAgainst(path, false)) return false;
    std::string native = NativePath(path);
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    // Without write permission the file counts as read-only, as on Windows.
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return false;
    return ::unlink(native.c_str()) == 0;
  }

  bool RemoveFolder(const std::string& path) override {
    if (HeldAgainst(path, false)) return false;
    return ::rmdir(NativePath(path).c_str()) == 0;
  }

  bool ListDirectory(const std::string& dir, std::vector<DirEntry>* entries) override {
    entries->clear();
    std::string native = NativePath(dir);
    if (native.empty()) native = ".";
    DIR* d = ::opendir(native.c_str());
    if (!d) return false;
    if (native.back() != '/') native += '/';
    while (struct dirent* e = ::readdir(d)) {
      DirEntry entry;
      entry.name = e->d_name;
      struct stat st;
      std::string full = native + entry.name;
      if (::lstat(full.c_str(), &st) == 0) {
        entry.is_link = S_ISLNK(st.st_mode);
        entry.is_directory = S_ISDIR(st.st_mode);
        if (entry.is_link) {
          struct stat target;
          entry.is_directory = ::stat(full.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        }
      }
      entries->push_back(std::move(entry));
    }
    ::closedir(d);
    return true;
  }

  bool CopyFileTo(const std::string& from, const std::string& to) override {
    auto in = OpenFile(from, FileMode::kOpenRead);
    if (!in) return false;
    auto out = OpenFile(to, FileMode::kCreate);
    if (!out) return false;
    char buffer[64 * 1024];
    for (;;) {
      int64_t got = in->Read(buffer, sizeof buffer);
      if (got < 0) return false;
      if (got == 0) break;
      if (out->Write(buffer, got) != got) return false;
    }
    return out->Close();
  }

  bool MoveFileTo(const std::string& from, const std::string& to) override {
    std::string source = NativePath(from), target = NativePath(to);
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) return false;
    // A running program's file may be renamed, and stays held.
    if (HeldAgainst(from, true)) return false;
    if (::rename(source.c_str(), target.c_str()) == 0) {
      MoveSimulatedHold(from, to);
      return true;
    }
    if (errno != EXDEV || !FileExists(from)) return false;
    if (!CopyFileTo(from, to)) {
      ::unlink(target.c_str());
      return false;
    }
    return ::unlink(source.c_str()) == 0;
  }

  std::string NameOnDisk(const std::string& path) override {
    struct stat st;
    if (::lstat(NativePath(path).c_str(), &st) != 0) return std::string();
    std::string native = NativePath(WithoutTrailingSeparators(path));
    return native.substr(native.find_last_of('/') + 1);
  }

  bool IsLink(const std::string& path) override {
    struct stat st;
    return ::lstat(NativePath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }

  bool SetReadOnly(const std::string& path, bool read_only) override {
    std::string native = NativePath(path);
    struct stat st;
    // chmod follows links; a link's target is not this file's business.
    if (::lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const mode_t mode = read_only ? st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                                  : st.st_mode | S_IWUSR;
    return ::chmod(native.c_str(), mode & 07777) == 0;
  }

  bool PrivateToUser(const std::string& path) override {
    struct stat st;
    if (::lstat(NativePath(path).c_str(), &st) != 0) return false;
    return st.st_uid == ::geteuid() && !(st.st_mode & (S_IWGRP | S_IWOTH));
  }

  bool SetHidden(const std::string&) override { return true; }

  int64_t FileSize(const std::string& path) override {
    struct stat st;
    if (::stat(NativePath(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
  }

  int64_t FreeSpace(const std::string& path) override {
    struct statvfs st;
    if (::statvfs(NativePath(path).c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
  }

  size_t SystemLength(const std::string& path) override { return path.size(); }

  std::string FullPath(const std::string& path) override {
    std::string native = NativePath(path);
    if (native.empty() || native[0] != '/') {
      char cwd[PATH_MAX];
      if (!::getcwd(cwd, sizeof cwd)) return path;
      native = std::string(cwd) + "/" + native;
    }
    // Fold "." and ".." lexically, as the Windows call does.
    std::vector<std::string> parts;
    size_t start = 1;
    while (start <= native.size()) {
      size_t end = native.find('/', start);
      if (end == std::string::npos) end = native.size();
      std::string part = native.substr(start, end - start);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      start = end + 1;
    }
    std::string full;
    for (const std::string& part : parts) full += "/" + part;
    if (full.empty() || (!native.empty() && native.back() == '/')) full += "/";
    return full;
  }

  std::string ExePath() override {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    return std::string(buffer, static_cast<size_t>(n));
  }
};

}  // namespace

Env& Env::Default() {
  static PosixEnv env;
  return env;
}
