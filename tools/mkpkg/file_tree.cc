#include "tools/mkpkg/file_tree.h"

#include <algorithm>

#include "install/package_archive.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/host_files.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
#include "sys/string_utils.h"

namespace {

// The characters Windows counts in a name given in UTF-8, the host's
// encoding: one per UTF-16 unit, so two for a character beyond the BMP.
size_t WindowsLength(const std::string& utf8) {
  size_t units = 0;
  for (char c : utf8) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

void RefuseUnpackable(const std::string& name, const DirEntry& entry, bool follow_links) {
  auto refuse = [&](const std::string& why) {
    throw Exception("Cannot pack \"" + ShortForMessage(name) + "\": " + why);
  };
  // A '\' inside a POSIX name would turn into a folder separator.
  if (entry.name.find('\\') != std::string::npos) refuse("the name contains '\\'");
  std::string reason = UnsafeRelativePathReason(name);
  if (!reason.empty()) refuse(reason);
  constexpr size_t kLongest = kMaxInstallPath - 3;
  const size_t length = WindowsLength(name);
  if (length > kLongest) {
    refuse("the name is " + std::to_string(length) + " characters long; setup installs at most " +
           std::to_string(kLongest) + " (a Windows path holds " + std::to_string(kMaxInstallPath) +
           ", and the shortest destination, C:\\, takes 3)");
  }
  if (entry.is_directory && entry.is_link) refuse("the folder is a link");
  if (entry.is_link && !follow_links) {
    refuse("it is a link; --follow-links packs what links to files point to");
  }
}

void Walk(const std::string& root, const std::string& relative, bool follow_links,
          std::vector<std::string>& names) {
  std::string folder = HostSpelling(relative.empty() ? root : JoinPath(root, relative));
  std::vector<DirEntry> entries;
  if (!Env::Default().ListDirectory(folder, &entries)) throw Exception("Cannot list folder " + folder);
  for (const DirEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    std::string name = relative.empty() ? entry.name : relative + "\\" + entry.name;
    RefuseUnpackable(name, entry, follow_links);
    if (entry.is_directory) {
      Walk(root, name, follow_links, names);
    } else {
      names.push_back(name);
    }
  }
}

}  // namespace

std::vector<std::string> ListTree(const std::string& root, bool follow_links) {
  if (!Env::Default().DirectoryExists(root)) throw Exception("Folder not found: " + root);
  std::vector<std::string> names;
  Walk(root, "", follow_links, names);
  std::sort(names.begin(), names.end());
  const std::string clash = NameClashReason(names);
  if (!clash.empty()) throw Exception("Cannot pack " + clash);
  return names;
}
