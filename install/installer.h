// The worker thread that installs one application: unpacks its archive into
// the destination folder, creates its shortcuts, keeps the install log, and
// then either registers the uninstaller or, after a stop request, rolls back.
//
// Progress goes to the progress event on the worker thread: 0..99 after each
// file, then 100 exactly once, last, whatever happened. A failure does not
// end the thread silently: the installer keeps the message, rolls back what
// it had written, and reports 100; the owner then asks Failed().
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "config/app_list.h"
#include "platform/stream.h"
#include "platform/thread.h"

// Receives the progress, 0..100, on the installer's thread; it must only
// store the value.
using TProgressEvent = std::function<void(int32_t)>;

class Installer : public Thread {
 public:
  // Copies item and starts running at once. program_dir is the folder the
  // archive name is relative to (the program's own folder).
  Installer(const AppItem& item, TProgressEvent on_progress, std::string program_dir);
  // Waits for the work to end.
  ~Installer() override;

  // Valid once 100 has been reported.
  bool Failed() const;
  std::string FailureMessage() const;

 protected:
  void Execute() override;

 private:
  void InstallFiles(const std::string& dest, const StringList& names, Stream& stream);
  void RegisterUninstaller(const std::string& dest);
  void Rollback(const std::string& dest);

  TProgressEvent OnProgress;
  AppItem Item;
  std::string program_dir_;
  mutable std::mutex failure_lock_;
  bool failed_ = false;
  std::string failure_message_;
};
