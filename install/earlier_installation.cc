/*
 * Decides what an upgrade may clear away of the version before it, in three steps: reading the old
 * log and sorting its entries, picking the files the new version does not write, and removing
 * folders left empty. The picked files must be gone before the last step. InstallPlaces draws the
 * same borders for the entries kept and the folders removed, and both turn down paths that pass
 * through a link.
 */
#include "install/earlier_installation.h"

#include <exception>
#include <set>

#include "install/install_log.h"
#include "install/install_places.h"
#include "platform/env.h"
#include "platform/names.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"
#include "sys/string_utils.h"

namespace {

std::string ParentFolder(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string FullKey(const std::string& path) { return PathKey(Env::Default().FullPath(path)); }

std::string LeftAlone(const std::string& log, const std::string& why) {
  return "The earlier installation's log " + log + " " + why +
         "; its files are left as they are and this installs as a fresh installation.";
}

}  // namespace

EarlierInstallation ReadEarlierInstallation(const std::string& dest, const std::string& group) {
  EarlierInstallation earlier;
  const std::string log = JoinPath(dest, "install.log");
  if (dest.empty() || !Env::Default().FileExists(log)) return earlier;
  std::string logged_group;
  StringList logged;
  try {
    logged_group = LogOpen(log);
    logged = LogReadEntries();
  } catch (const std::exception& e) {
    // The log is damaged or locked: nothing it says can be trusted.
    earlier.notice = LeftAlone(log, "cannot be read (" + std::string(e.what()) + ")");
    // counts is still false and entries is empty, so the caller gets a notice and nothing to
    // remove.
    return earlier;
  }
  if (!EqualsIgnoringAsciiCase(logged_group, group)) {
    earlier.notice = LeftAlone(
        log, "belongs to the program group \"" + logged_group + "\", not \"" + group + "\"");
    return earlier;
  }
  earlier.counts = true;
  const InstallPlaces places(dest, group);
  size_t unholdable = 0;
  for (const std::string& path : logged) {
    // An entry outside these places is dropped without a word, unless its name is one Windows
    // cannot hold.
    if (places.Holds(path)) {
      const std::string link = places.LinkOnTheWay(path);
      if (link.empty()) {
        earlier.entries.push_back(path);
      } else {
        earlier.passed_over.push_back(PassedOverThroughLink(path, link));
      }
    } else if (!UnholdablePathReason(path).empty() && unholdable++ == 0) {
      // Such a name opens a device or no file at all: moving it aside
      // would fail, and every later upgrade with it.
      earlier.notice = "The earlier installation's log lists " + ShortForMessage(path) +
                       ", which " + "Windows cannot hold as a file (" + UnholdablePathReason(path) +
                       ")";
    }
  }
  if (unholdable > 0) {
    // Ends the sentence begun at the first such entry: with three of them, the notice names one
    // and adds "and 2 more such entries".
    earlier.notice += unholdable == 1 ? "; it is passed over."
                                      : ", and " + std::to_string(unholdable - 1) +
                                            " more such entries; they are passed over.";
  }
  return earlier;
}

StringList FilesTheNewVersionLacks(const StringList& earlier, const StringList& ours) {
  FullPaths full_paths;
  std::set<std::string> taken;
  // With the new paths in the set, one insert below answers two questions: it fails for a path the
  // new version writes and for one already seen. Given a.exe in ours and a.exe, old.dll, old.dll
  // in earlier, old.dll comes out once, if it exists.
  for (const std::string& path : ours) taken.insert(full_paths.KeyOf(path));
  StringList lacking;
  for (const std::string& path : earlier) {
    // Inserting marks a path named twice as done.
    if (taken.insert(full_paths.KeyOf(path)).second && Env::Default().FileExists(path)) {
      lacking.push_back(path);
    }
  }
  return lacking;
}

void RemoveFoldersLeftEmpty(const StringList& removed, const std::string& dest,
                            const std::string& group) {
  const InstallPlaces places(dest, group);
  const std::string group_key = places.group_folder().empty() ? "" : FullKey(places.group_folder());
  auto ours = [&](const std::string& dir) {
    return (places.Holds(dir) || (!group_key.empty() && FullKey(dir) == group_key)) &&
           places.LinkOnTheWay(dir).empty();
  };
  for (const std::string& path : removed) {
    for (std::string dir = ParentFolder(path); !dir.empty() && ours(dir); dir = ParentFolder(dir)) {
      // A folder that stays keeps its parents from being empty, so the climb ends there. With
      // files removed from x\a and x\b, the first path removes a and stops at x; the second
      // removes b and then x.
      if (!Env::Default().RemoveFolder(dir)) break;
    }
  }
}
