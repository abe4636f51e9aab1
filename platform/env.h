// The operating-system services the core needs, behind one interface with a
// Win32 implementation (platform/win32) and a POSIX one (platform/posix).
//
// Thread safety: Env is safe for concurrent use by several threads without
// any outside synchronisation (both implementations keep no state of their
// own). A RawFile is not: one thread at a time.
//
// The core reaches the environment through Env::Default() wherever it needs
// one; no function takes an Env parameter. Tests work on real temporary
// folders instead of a substitute Env.
//
// Paths are Windows paths as byte strings: the backslash separates folders.
// The POSIX side also accepts '/' and turns every '\' into '/' before it
// touches the file system, so the core can build paths one way everywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"

// How a file is opened. The modes without "Shared" open the file without
// sharing it.
enum class FileMode {
  kOpenRead,   // existing file, read only
  // Existing file, read only, while others may read it too: the running
  // program's own file, which the system keeps open for reading.
  kOpenReadShared,
  kOpenWrite,  // existing file, read and write, content kept
  kCreate,     // new file or an existing one emptied, read and write
  // As kCreate and kOpenWrite, while others may read and write the file too:
  // a trace that a viewer reads and a second process appends to meanwhile.
  kCreateShared,
  kOpenWriteShared,
};

// An open file without buffering; FileStream buffers on top of it.
class RawFile {
 public:
  virtual ~RawFile() = default;
  // Both return the number of bytes moved, or -1 on a failure of the system.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Returns the new position, or -1.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  // Returns false when the system reports a failure while closing.
  virtual bool Close() = 0;
  // Returns once what was written has reached the disk itself, not only
  // the system's cache, so that it survives a power cut; false on failure.
  virtual bool Flush() = 0;
};

struct DirEntry {
  std::string name;
  bool is_directory = false;
  // A junction or symbolic link: it points somewhere else, so walkers that
  // delete things must not descend into it.
  bool is_link = false;
};

class Env {
 public:
  virtual ~Env() = default;

  // The process-wide environment of this platform. Never destroyed before
  // the end of the process, so it may be used from any thread at any time.
  static Env& Default();

  // nullptr when the file cannot be opened or created.
  virtual std::unique_ptr<RawFile> OpenFile(const std::string& path, FileMode mode) = 0;

  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  // Creates the folder and every missing parent; true when it exists after.
  // The path is not empty (ForceDirectories checks that).
  virtual bool CreateDirectories(const std::string& path) = 0;
  // Deletes a file, or a link itself (never its target). Fails for a
  // folder and for a read-only file.
  virtual bool RemoveFile(const std::string& path) = 0;
  // Removes an empty folder.
  virtual bool RemoveFolder(const std::string& path) = 0;
  // The entries of a folder, "." and ".." included when the system reports
  // them. False (and no entries) when the folder cannot be listed.
  virtual bool ListDirectory(const std::string& dir, std::vector<DirEntry>* entries) = 0;
  // Copies a file, replacing the destination.
  virtual bool CopyFileTo(const std::string& from, const std::string& to) = 0;
  // Gives a file a new name, also on another volume (there by a copy whose
  // source is deleted only once the copy is complete). False when to exists
  // already or the move fails; from is then unchanged.
  virtual bool MoveFileTo(const std::string& from, const std::string& to) = 0;
  // The last part of path as the folder spells it, which may differ in
  // letter case from path's where the folder ignores case; "" when nothing
  // stands at path.
  virtual std::string NameOnDisk(const std::string& path) = 0;
  // Whether the last part of path is a symbolic link, a junction or another
  // reparse point. The link itself is looked at, never followed.
  virtual bool IsLink(const std::string& path) = 0;
  // Sets or clears a file's read-only mark. A read-only file is neither
  // written nor deleted (RemoveFile fails), but it may be moved. POSIX
  // takes away or gives back the owner's write permission, so that the
  // rule holds there too.
  virtual bool SetReadOnly(const std::string& path, bool read_only) = 0;
  // Whether a file or folder is the current user's own and no one else may
  // change it: its owner is this user (on Windows also the owner the
  // user's new files get, the Administrators group when elevated), and
  // write access is given to no one but the owner, the system and the
  // administrators. False when it cannot be looked up.
  virtual bool PrivateToUser(const std::string& path) = 0;
  // Marks a file or folder hidden. Where a leading '.' hides a name and
  // there is no such mark (POSIX), it does nothing and returns true.
  virtual bool SetHidden(const std::string& path) = 0;
  // The size of a file in bytes, or -1 when it cannot be looked up. The
  // file is not opened, so this works on a running program's own file.
  virtual int64_t FileSize(const std::string& path) = 0;
  // The bytes the current user may still write on the volume that holds
  // the existing folder path (quotas counted where the system does), or -1
  // when that cannot be looked up.
  virtual int64_t FreeSpace(const std::string& path) = 0;
  // How many characters the system's calls count in path, the measure of
  // their path length limit: UTF-16 units of the ANSI text on Windows,
  // bytes on POSIX.
  virtual size_t SystemLength(const std::string& path) = 0;
  // The full path of the running program.
  virtual std::string ExePath() = 0;
  // path made absolute against the current folder, "." and ".." folded, and
  // on Windows short (8.3) names of existing parts turned into long ones, so
  // that two spellings of one place compare equal.
  virtual std::string FullPath(const std::string& path) = 0;
};

// Removes a folder with everything in it, read-only files too. A link or
// junction met inside is removed itself and never followed, so nothing
// outside the tree is touched; dir itself, when it is a link, is removed
// the same way. Returns whether dir is gone afterwards (true when it was
// not there).
bool RemoveTree(const std::string& dir);

// Creates a folder with all its parents. Raises EInOutError
// "Unable to create directory" for an empty path; otherwise returns whether
// the folder exists afterwards (a folder that cannot be made is not an error
// here: creating a file in it fails later and says so).
bool ForceDirectories(const std::string& path);
