// Stand-ins for the shell on builds without one: enough for native tests of
// the code above. A shortcut is a small text file naming its target, working
// folder and icon.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/shell.h"

ShellLinkStep WriteShellLink(const std::string& target, const std::string& working_dir,
                             const std::string& icon, const std::string& link_file) {
  std::string text = "target=" + target + "\nworkdir=" + working_dir + "\n";
  if (!icon.empty()) text += "icon=" + icon + ",0\n";
  std::unique_ptr<FileStream> out;
  try {
    out = std::make_unique<FileStream>(link_file, FileMode::kCreate);
  } catch (const Exception&) {
    return ShellLinkStep::kSave;
  }
  try {
    out->WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    out->Close();
  } catch (const Exception&) {
    // Like the real link object: no half-written shortcut stays.
    out.reset();
    Env::Default().RemoveFile(link_file);
    return ShellLinkStep::kSave;
  }
  return ShellLinkStep::kNone;
}

std::string GetWindowsDir() {
  const char* dir = std::getenv("SETUP_WINDOWS_DIR");
  return dir && *dir ? dir : "/tmp";
}

std::string UserProgramsFolder() {
  const char* dir = std::getenv("SETUP_USER_PROGRAMS");
  return dir && *dir ? dir : "/tmp/Programs";
}

std::string ShortPath(const std::string& path) { return path; }

std::string BrowseForFolder(const std::string&, void*) { return std::string(); }
