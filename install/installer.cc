#include "install/installer.h"

#include <algorithm>
#include <memory>

#include "install/install_log.h"
#include "install/package_archive.h"
#include "install/uninstall_entry.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/names.h"
#include "stream/stream_rle.h"
#include "sys/file_lib.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
#include "sys/shell_unit.h"

namespace {

std::string ParentFolder(const std::string& dir) {
  size_t cut = dir.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : dir.substr(0, cut);
}

// 0 when the file is missing: the size is only what the list of
// installed programs shows.
int64_t FileSizeOf(const std::string& path) {
  std::unique_ptr<RawFile> file = Env::Default().OpenFile(path, FileMode::kOpenRead);
  const int64_t size = file ? file->Seek(0, SeekOrigin::kEnd) : 0;
  return size > 0 ? size : 0;
}

}  // namespace

Installer::Installer(const AppItem& item, TProgressEvent on_progress, std::string program_dir)
    : OnProgress(std::move(on_progress)), Item(item), program_dir_(std::move(program_dir)) {
  if (!OnProgress) OnProgress = [](int32_t) {};
  Start();
}

Installer::~Installer() { WaitFor(); }

bool Installer::Failed() const {
  std::lock_guard<std::mutex> hold(failure_lock_);
  return failed_;
}

std::string Installer::FailureMessage() const {
  std::lock_guard<std::mutex> hold(failure_lock_);
  return failure_message_;
}

int32_t Installer::FileProgress(int32_t i, int32_t n) {
  // i * 100 / n to the nearest integer, a half going to the even one; done
  // in integers so that no half is ever missed.
  int64_t scaled = static_cast<int64_t>(i) * 100;
  int64_t quotient = scaled / n;
  int64_t twice_rest = 2 * (scaled % n);
  if (twice_rest > n || (twice_rest == n && quotient % 2 == 1)) ++quotient;
  return static_cast<int32_t>(std::min<int64_t>(quotient, 99));
}

void Installer::Execute() {
  try {
    RefuseUnsafeNames();
    Install();
  } catch (const std::exception& e) {
    Fail(e.what());
  } catch (...) {
    Fail("unknown failure");
  }
  OnProgress(100);
}

void Installer::Fail(const std::string& message) {
  {
    std::lock_guard<std::mutex> hold(failure_lock_);
    failed_ = true;
    failure_message_ = message;
  }
  UndoAfterFailure();
}

void Installer::RefuseUnsafeNames() const {
  const std::string& group = Item.Info.PGroup;
  std::string reason = UnsafeRelativePathReason(group);
  if (!reason.empty()) {
    throw Exception("Unsafe program group \"" + group + "\" (" + reason +
                    "): it names the uninstall registry key and the folder of the shortcuts");
  }
  int32_t links = std::max(Item.LinkCount, 0);
  if (Item.LinkTargets.size() < static_cast<size_t>(links) ||
      Item.LinkNames.size() < static_cast<size_t>(links)) {
    throw Exception("The application lists " + std::to_string(links) +
                    " shortcuts but fewer targets or names");
  }
  for (int32_t i = 0; i < links; ++i) {
    const std::string& name = Item.LinkNames[i];
    reason = UnsafeRelativePathReason(name);
    if (!reason.empty()) {
      throw Exception("Unsafe shortcut name \"" + name + "\" (" + reason +
                      "): a shortcut must stay inside the program group's folder");
    }
  }
}

void Installer::Install() {
  const std::string dest = Item.Info.Dest;
  {
    RLEdecodeFilter archive(std::make_unique<FileStream>(JoinPath(program_dir_, Item.Info.Arc),
                                                         FileMode::kOpenRead));
    StringList names;
    ReadFileList(names, archive);

    std::string log = JoinPath(dest, "install.log");
    if (!ExtractFilePath(log).empty()) MakeFolders(ExtractFilePath(log));
    LogCreate(log, Item.Info.PGroup);
    log_path_ = log;
    log_open_ = true;

    InstallFiles(dest, names, archive);
    log_open_ = false;
    LogFinish();
  }
  if (Terminated()) {
    Rollback(dest);
  } else {
    RegisterUninstaller(dest);
  }
}

void Installer::InstallFiles(const std::string& dest, const StringList& names, Stream& stream) {
  const int32_t n = static_cast<int32_t>(names.size());
  for (int32_t i = 0; i < n; ++i) {
    std::string target = JoinPath(dest, names[i]);
    MakeFolders(ExtractFilePath(target));
    WriteFile(target, stream);
    LogAdd(target);
    OnProgress(FileProgress(i, n));
    if (Terminated()) return;
  }
  CreateShortcuts(dest);
}

void Installer::WriteFile(const std::string& target, Stream& stream) {
  FileStream file(target, FileMode::kCreate);
  // From here on the file is ours, complete or not.
  written_.push_back(target);
  ReadBody(stream, file);
  installed_bytes_ += file.Position();
  file.Close();
}

void Installer::CreateShortcuts(const std::string& dest) {
  for (int32_t i = 0; i < Item.LinkCount; ++i) {
    std::string target = JoinPath(dest, Item.LinkTargets[i]);
    // Looked up for every shortcut, as the folder may be changed meanwhile.
    std::string group_dir = JoinPath(GetProgramsFolder(), Item.Info.PGroup);
    std::string link = JoinPath(group_dir, Item.LinkNames[i]) + ".lnk";
    MakeFolders(ExtractFilePath(link));
    CreateShortcut(target, link, "");
    written_.push_back(link);
    LogAdd(link);
  }
}

void Installer::RegisterUninstaller(const std::string& dest) {
  Env& env = Env::Default();
  uninstaller_path_ = JoinPath(dest, "uninstall.exe");
  // An installation without its uninstaller copy still works; the entry
  // then points at a missing file, which Windows shows as such.
  env.CopyFileTo(env.ExePath(), uninstaller_path_);

  made_uninstall_key_ = !UninstallEntryExists(Item.Info.PGroup);
  UninstallEntryFacts facts;
  facts.uninstaller = uninstaller_path_;
  facts.installed_bytes = installed_bytes_ + FileSizeOf(uninstaller_path_);
  facts.install_date = TodayAsInstallDate();
  WriteUninstallEntry(Item, facts);
}

void Installer::Rollback(const std::string& dest) {
  std::string log = JoinPath(dest, "install.log");
  LogOpen(log);
  LogDeleteFiles();
  Env::Default().RemoveFile(log);
  RemoveEmptyDirs(Item.Info.Dest);
  // Folders made above the destination go too, where empty; the program
  // group's folder stays.
  for (auto it = made_dirs_.rbegin(); it != made_dirs_.rend(); ++it) {
    if (IsPathInside(WithoutTrailingSeparators(dest), *it)) Env::Default().RemoveFolder(*it);
  }
}

void Installer::UndoAfterFailure() {
  Env& env = Env::Default();
  if (log_open_) {
    log_open_ = false;
    try {
      LogFinish();
    } catch (const std::exception&) {
      // The log is deleted next; the first failure is the one reported.
    }
  }
  for (auto it = written_.rbegin(); it != written_.rend(); ++it) env.RemoveFile(*it);
  if (!log_path_.empty()) env.RemoveFile(log_path_);
  if (!uninstaller_path_.empty()) env.RemoveFile(uninstaller_path_);
  if (made_uninstall_key_) {
    try {
      DeleteUninstallEntry(Item.Info.PGroup, false);
    } catch (const std::exception&) {
      // A key we could not delete is one we could not have written either.
    }
  }
  // Innermost first; a folder that still holds something stays.
  for (auto it = made_dirs_.rbegin(); it != made_dirs_.rend(); ++it) env.RemoveFolder(*it);
}

void Installer::MakeFolders(const std::string& dir) {
  Env& env = Env::Default();
  std::vector<std::string> missing;
  for (std::string d = WithoutTrailingSeparators(dir); !d.empty() && !env.DirectoryExists(d);
       d = ParentFolder(d)) {
    missing.push_back(d);
  }
  // A folder that cannot be made is not reported here; creating the file
  // in it fails and says so.
  ForceDirectories(dir);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (env.DirectoryExists(*it)) made_dirs_.push_back(*it);
  }
}
