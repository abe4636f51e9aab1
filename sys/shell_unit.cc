#include "sys/shell_unit.h"

#include <optional>

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "sys/path_utils.h"

namespace {

const char* StepName(ShellLinkStep step) {
  switch (step) {
    case ShellLinkStep::kCoCreate: return "coCreate";
    case ShellLinkStep::kSetPath: return "SetPath";
    case ShellLinkStep::kSetIcon: return "SetIcon";
    case ShellLinkStep::kSetCwd: return "SetCWD";
    case ShellLinkStep::kQueryInterface: return "QI";
    case ShellLinkStep::kSave: return "Save";
    case ShellLinkStep::kNone: break;
  }
  return "";
}

const char* const kShellFoldersPath[] = {"Software", "Microsoft",      "Windows",
                                         "CurrentVersion", "Explorer", "Shell Folders"};

// The folder value of the Shell Folders key under one root; nothing when
// this root cannot answer (a key missing or closed to us, a value that is
// not a string).
std::optional<std::string> ShellFolderUnder(RegistryRoot root, const char* value_name) {
  // The folder is only read: asking for full access would fail for an
  // account that may not change the key.
  Registry registry(root, RegistryAccess::kRead);
  for (const char* name : kShellFoldersPath) {
    if (!registry.OpenKey(name, false)) return std::nullopt;
  }
  RegistryValue value;
  if (!registry.ReadValue(value_name, &value) || value.data.empty()) return std::string();
  if (value.kind != RegistryValueKind::kString && value.kind != RegistryValueKind::kExpandString) {
    return std::nullopt;
  }
  return value.data.substr(0, value.data.find('\0'));
}

constexpr RegistryRoot kShellFolderRoots[] = {RegistryRoot::kCurrentUser,
                                              RegistryRoot::kLocalMachine};

}  // namespace

void CreateShortcut(const std::string& target, const std::string& link_file,
                    const std::string& icon) {
  ShellLinkStep failed = WriteShellLink(target, ExtractFilePath(target), icon, link_file);
  if (failed != ShellLinkStep::kNone) {
    Throw<Exception>(std::string("failed to create shortcut (") + StepName(failed) + ")");
  }
}

std::string GetProgramsFolder() {
  for (RegistryRoot root : kShellFolderRoots) {
    try {
      if (std::optional<std::string> folder = ShellFolderUnder(root, "Programs")) return *folder;
    } catch (const std::exception&) {
      // A registry error counts as this root not answering; the next one,
      // or the fixed folder, does.
    }
  }
  return "c:\\windows\\start-menyn\\program";
}

std::string GetDesktopFolder() {
  for (RegistryRoot root : kShellFolderRoots) {
    try {
      // The root that answers for the Programs folder answers for the
      // desktop too, so both are the same user's.
      if (ShellFolderUnder(root, "Programs")) return ShellFolderUnder(root, "Desktop").value_or("");
    } catch (const std::exception&) {
      // As for the Programs folder: the next root is asked.
    }
  }
  return "";
}
