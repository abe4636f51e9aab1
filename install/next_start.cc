/*
 * Hands files and folders that cannot go now to the next start of Windows. The machine's list is
 * reached through a thin adapter, and a scope picks between it and the user's list. Files are
 * tried one by one first; those handed over then form the list from which the folder walk decides
 * which folders will be empty by then.
 */
#include "install/next_start.h"

#include <algorithm>

#include "install/pending_deletions.h"
#include "install/user_next_start.h"
#include "platform/env.h"
#include "platform/in_use.h"
#include "platform/names.h"
#include "sys/path_utils.h"

namespace {

class MachineList : public NextStart {
 public:
  bool Delete(const std::string& path) override { return MoveAtNextStart(path, ""); }
  bool Replace(const std::string& from, const std::string& to) override {
    return MoveAtNextStart(from, to);
  }
  void Cancel(const std::vector<std::string>& paths) override { CancelPendingDeletions(paths); }
  void CancelBelow(const std::string& folder) override { CancelPendingDeletionsBelow(folder); }
};

// Both sides of a comparison pass through here, so a relative path or a trailing separator makes
// no difference.
std::string FullKey(const std::string& path) {
  return PathKey(WithoutTrailingSeparators(Env::Default().FullPath(path)));
}

bool Going(const StringList& going, const std::string& path) {
  return std::find(going.begin(), going.end(), FullKey(path)) != going.end();
}

// Whether dir holds nothing that stays, after its sub-folders were looked at.
bool LeftEmptyAtNextStart(const std::string& dir, StringList* going, NextStart& next,
                          StringList* handed) {
  // Handed over before (a backup folder): once is enough.
  if (Going(*going, dir)) return true;
  std::vector<DirEntry> entries;
  // A folder that cannot be listed counts as staying, and so keeps its parents too.
  if (!Env::Default().ListDirectory(dir, &entries)) return false;
  bool empty = true, waits = false;
  for (const DirEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = JoinPath(dir, entry.name);
    const bool goes = entry.is_directory && !entry.is_link
                          ? LeftEmptyAtNextStart(path, going, next, handed)
                          : Going(*going, path);
    // The loop does not stop at the first entry that stays, since sub-folders further on must
    // still be handed over. With a\x.dll going and b.txt staying, a is handed over and its parent
    // is not.
    empty = empty && goes;
    waits = waits || goes;
  }
  // A folder that stays for another reason than a held file or folder
  // stays, as it always has.
  if (!empty || !(waits || IsHeld(dir)) || !next.Delete(dir)) return false;
  // Recorded only once the request is accepted, so that the parent, judged after its sub-folders,
  // counts this one as going.
  going->push_back(FullKey(dir));
  handed->push_back(dir);
  return true;
}

}  // namespace

NextStart& MachineNextStart() {
  static MachineList list;
  return list;
}

NextStart& NextStartOf(InstallScope scope) {
  return scope == InstallScope::kUser ? UserNextStart() : MachineNextStart();
}

Removal RemoveNowOrAtNextStart(const std::string& path, NextStart& next) {
  Env& env = Env::Default();
  if (env.RemoveFile(path) || !env.FileExists(path)) return Removal::kDone;
  // A file that no program holds stays as a removal has always left it.
  if (!IsHeld(path)) return Removal::kPassedOver;
  return next.Delete(path) ? Removal::kAtNextStart : Removal::kHeld;
}

StringList RemoveFoldersAtNextStart(const std::string& root, const StringList& going,
                                    NextStart& next) {
  StringList handed;
  if (root.empty() || !Env::Default().DirectoryExists(root) || Env::Default().IsLink(root)) {
    return handed;
  }
  // A copy in key form, which grows by each folder handed over; the caller's list stays as it was.
  StringList keys;
  for (const std::string& path : going) keys.push_back(FullKey(path));
  LeftEmptyAtNextStart(WithoutTrailingSeparators(root), &keys, next, &handed);
  return handed;
}
