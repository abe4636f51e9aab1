// Win32 side of Env: the ANSI file calls of the system, files opened without
// sharing unless the mode asks for it.
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>

#include "platform/env.h"
#include "platform/names.h"
#include "platform/win32/code_page.h"
#include "platform/win32/file_access_win32.h"
#include "platform/win32/scoped_win.h"

namespace {

class Win32File : public RawFile {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}

  int64_t Read(void* buffer, int64_t count) override {
    char* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
      DWORD chunk = static_cast<DWORD>(count - done > 0x40000000 ? 0x40000000 : count - done);
      DWORD got = 0;
      if (!ReadFile(handle_, out + done, chunk, &got, nullptr)) return done > 0 ? done : -1;
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  int64_t Write(const void* buffer, int64_t count) override {
    const char* in = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
      DWORD chunk = static_cast<DWORD>(count - done > 0x40000000 ? 0x40000000 : count - done);
      DWORD put = 0;
      if (!WriteFile(handle_, in + done, chunk, &put, nullptr) || put == 0) {
        return done > 0 ? done : -1;
      }
      done += put;
    }
    return done;
  }

  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    DWORD method = origin == SeekOrigin::kBeginning ? FILE_BEGIN
                   : origin == SeekOrigin::kCurrent ? FILE_CURRENT
                                                    : FILE_END;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER moved;
    if (!SetFilePointerEx(handle_, distance, &moved, method)) return -1;
    return moved.QuadPart;
  }

  // Closes here rather than in the holder, so that a failure is reported.
  bool Close() override { return CloseHandle(handle_.release()) != 0; }

  bool Flush() override { return FlushFileBuffers(handle_) != 0; }

 private:
  ScopedHandle handle_;
};

std::string WithBackslash(const std::string& dir) {
  if (dir.empty()) return dir;
  char last = dir.back();
  return last == '\\' ? dir : dir + '\\';
}

// The longest leading part of a full path that exists, in its long form,
// followed by the rest as it is: only what exists has short names to undo,
// and a file not made yet (or gone again) must compare like its folder.
// A long form the code page cannot hold would come as '?'s, which name no
// file: the path stays as given then, short names and all.
std::string WithLongNames(const std::string& full) {
  wchar_t long_form[MAX_PATH * 4];
  size_t cut = full.size();
  for (;;) {
    const std::string head = full.substr(0, cut);
    DWORD m = GetLongPathNameW(ToWide(head, CP_ACP).data(), long_form, MAX_PATH * 4);
    if (m > 0 && m < MAX_PATH * 4) {
      bool fits = true;
      const std::string ansi = ToAnsiCodePage(long_form, &fits);
      return fits ? ansi + full.substr(cut) : full;
    }
    if (cut == 0) return full;
    size_t separator = full.find_last_of('\\', cut - 1);
    if (separator == std::string::npos || separator == 0) return full;
    // "C:\" keeps its separator: "C:" alone names a current folder.
    cut = full[separator - 1] == ':' ? separator + 1 : separator;
    if (cut == head.size()) return full;
  }
}

class Win32Env : public Env {
 public:
  std::unique_ptr<RawFile> OpenFile(const std::string& path, FileMode mode) override {
    if (path.empty()) return nullptr;
    const bool read_only = mode == FileMode::kOpenRead || mode == FileMode::kOpenReadShared;
    DWORD access = read_only ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    DWORD share = 0;
    if (mode == FileMode::kOpenReadShared) share = FILE_SHARE_READ;
    if (mode == FileMode::kCreateShared || mode == FileMode::kOpenWriteShared) {
      share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
    const bool create = mode == FileMode::kCreate || mode == FileMode::kCreateShared;
    DWORD disposition = create ? CREATE_ALWAYS : OPEN_EXISTING;
    HANDLE handle = CreateFileA(path.c_str(), access, share, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32File>(handle);
  }

  bool FileExists(const std::string& path) override {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool DirectoryExists(const std::string& path) override {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool CreateDirectories(const std::string& path) override {
    std::string dir = WithoutTrailingSeparators(path);
    if (dir.empty()) return false;
    if (DirectoryExists(dir)) return true;
    size_t cut = dir.find_last_of("\\/:");
    if (cut != std::string::npos && cut > 0) {
      std::string parent = dir.substr(0, dir[cut] == ':' ? cut + 1 : cut);
      // "C:" and "\\server\share" are roots: they exist or nothing helps.
      bool is_root = parent.back() == ':' || parent == "\\" ||
                     (parent.rfind("\\\\", 0) == 0 && parent.find('\\', 2) == std::string::npos);
      if (!is_root && !CreateDirectories(parent)) return false;
    }
    return CreateDirectoryA(dir.c_str(), nullptr) || DirectoryExists(dir);
  }

  bool RemoveFile(const std::string& path) override { return DeleteFileA(path.c_str()) != 0; }

  bool RemoveFolder(const std::string& path) override {
    return RemoveDirectoryA(path.c_str()) != 0;
  }

  bool ListDirectory(const std::string& dir, std::vector<DirEntry>* entries) override {
    entries->clear();
    WIN32_FIND_DATAA data;
    ScopedFindHandle find(FindFirstFileA((WithBackslash(dir) + "*.*").c_str(), &data));
    if (!find.valid()) return false;
    do {
      DirEntry entry;
      entry.name = data.cFileName;
      entry.is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.is_link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      entries->push_back(std::move(entry));
    } while (FindNextFileA(find, &data));
    return true;
  }

  bool CopyFileTo(const std::string& from, const std::string& to) override {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
  }

  bool MoveFileTo(const std::string& from, const std::string& to) override {
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes it fail;
    // across volumes the system copies and deletes the source only after.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED) != 0;
  }

  std::string NameOnDisk(const std::string& path) override {
    // Without wildcards the search finds the one entry, named as stored.
    if (path.find_first_of("*?") != std::string::npos) return std::string();
    WIN32_FIND_DATAA data;
    ScopedFindHandle find(FindFirstFileA(WithoutTrailingSeparators(path).c_str(), &data));
    return find.valid() ? std::string(data.cFileName) : std::string();
  }

  bool IsLink(const std::string& path) override {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  }

  bool SetReadOnly(const std::string& path, bool read_only) override {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      return false;
    }
    attributes = read_only ? attributes | FILE_ATTRIBUTE_READONLY
                           : attributes & ~FILE_ATTRIBUTE_READONLY;
    return SetFileAttributesA(path.c_str(), attributes) != 0;
  }

  bool PrivateToUser(const std::string& path) override {
    return !IsLink(path) && IsPrivateToCurrentUser(path);
  }

  bool SetHidden(const std::string& path) override {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN) != 0;
  }

  int64_t FileSize(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return -1;
    }
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  int64_t FreeSpace(const std::string& path) override {
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExA(WithBackslash(path).c_str(), &available, nullptr, nullptr)) return -1;
    return available.QuadPart > static_cast<ULONGLONG>(INT64_MAX)
               ? INT64_MAX
               : static_cast<int64_t>(available.QuadPart);
  }

  size_t SystemLength(const std::string& path) override {
    if (path.empty()) return 0;
    const int units =
        MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    return units > 0 ? static_cast<size_t>(units) : path.size();
  }

  std::string FullPath(const std::string& path) override {
    char full[MAX_PATH * 4];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return path;
    return WithLongNames(std::string(full, n));
  }

  // Asked wide: a program in a folder whose name the code page cannot hold
  // (a single-file installer's copy below such a user's temporary folder)
  // would find nothing beside itself through the '?'s of the ANSI name.
  // Such a folder comes in its short form, but the program's own name stays
  // long when the code page holds it: the name decides what the program
  // does, and the short form of "uninstall.exe" is "UNINST~1.EXE".
  std::string ExePath() override {
    wchar_t buffer[MAX_PATH * 4] = {0};
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    if (n >= MAX_PATH * 4) n = MAX_PATH * 4 - 1;
    buffer[n] = L'\0';
    const std::string path = AnsiPath(buffer, nullptr);
    const wchar_t* name = std::wcsrchr(buffer, L'\\');
    const size_t folder_end = path.rfind('\\');
    if (!name || folder_end == std::string::npos) return path;
    bool fits = true;
    const std::string long_name = ToAnsiCodePage(name + 1, &fits);
    return fits ? path.substr(0, folder_end + 1) + long_name : path;
  }
};

}  // namespace

Env& Env::Default() {
  static Win32Env env;
  return env;
}
