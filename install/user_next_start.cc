/*
 * Keeps a user's pending deletions and moves as numbered command lines in the registry, and takes
 * deletions back by parsing those same lines. The list object holds no data of its own, so
 * requests made by an earlier process can be cancelled too. Add builds on NumberOf and NameOf to
 * append in order, while RemoveWhere uses NumberOf and DeletedPath to recognise what it may
 * remove. The command prefixes are therefore shared by writing and reading: changing one leaves
 * values already stored under the old text unrecognised.
 */
#include "install/user_next_start.h"

#include <algorithm>

#include "platform/env.h"
#include "platform/errors.h"
#include "platform/names.h"
#include "platform/registry.h"
#include "sys/path_safety.h"

namespace {

const char* const kRunOncePath[] = {"Software", "Microsoft", "Windows", "CurrentVersion",
                                    "RunOnce"};
constexpr char kDeleteFile[] = "cmd.exe /c del /f /q ";
constexpr char kDeleteFolder[] = "cmd.exe /c rmdir ";
constexpr char kMove[] = "cmd.exe /c move /y ";
constexpr int kNumberDigits = 6;

bool OpenRunOnce(Registry& registry, bool create) {
  for (const char* name : kRunOncePath) {
    if (!registry.OpenKey(name, create)) return false;
  }
  return true;
}

// A double quote inside the path would end the quoted argument early and turn the rest into
// further arguments.
bool Quotable(const std::string& path) {
  return !path.empty() && path.find_first_of("%\"") == std::string::npos;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The number of one of our values, or -1 for another value.
long NumberOf(const std::string& name) {
  const std::string prefix = kUserNextStartPrefix;
  // Exact length and prefix are both required, so a value of another program, or one with fewer or
  // more digits, is never counted or deleted.
  if (name.size() != prefix.size() + kNumberDigits || name.compare(0, prefix.size(), prefix) != 0) {
    return -1;
  }
  long number = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

std::string NameOf(long number) {
  std::string digits = std::to_string(number);
  return kUserNextStartPrefix + std::string(kNumberDigits - digits.size(), '0') + digits;
}

// The path a deletion of ours names, or "" for any other command.
std::string DeletedPath(const std::string& command) {
  // Only deletions are matched, so a planned move yields "" and survives both kinds of cancelling.
  // From cmd.exe /c rmdir "C:\App" the quotes are stripped and C:\App remains.
  for (const std::string verb : {kDeleteFile, kDeleteFolder}) {
    if (command.compare(0, verb.size(), verb) != 0) continue;
    const std::string rest = command.substr(verb.size());
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return "";
    return rest.substr(1, rest.size() - 2);
  }
  return "";
}

std::string Key(const std::string& path) { return WithoutTrailingSeparators(PathKey(path)); }

class UserList : public NextStart {
 public:
  bool Delete(const std::string& path) override {
    if (!Quotable(path)) return false;
    // Decided now because the two cases need different commands; a path where nothing stands yet
    // is treated as a file.
    const bool folder = Env::Default().DirectoryExists(path) && !Env::Default().IsLink(path);
    return Add((folder ? kDeleteFolder : kDeleteFile) + Quoted(path));
  }
  bool Replace(const std::string& from, const std::string& to) override {
    if (!Quotable(from) || !Quotable(to)) return false;
    return Add(kMove + Quoted(from) + " " + Quoted(to));
  }
  void Cancel(const std::vector<std::string>& paths) override {
    RemoveWhere(
        [&](const std::string& deleted) {
          for (const std::string& path : paths) {
            if (!path.empty() && Key(path) == Key(deleted)) return true;
          }
          return false;
        },
        paths.empty() ? "" : paths.front());
  }
  void CancelBelow(const std::string& folder) override {
    RemoveWhere(
        [&](const std::string& deleted) {
          return Key(deleted) == Key(folder) || IsPathInside(deleted, folder);
        },
        folder);
  }

 private:
  static bool Add(const std::string& command) {
    // Registry failures become false here, the same answer a path that cannot be quoted gets, so
    // callers have one refusal to handle.
    try {
      Registry registry(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
      if (!OpenRunOnce(registry, true)) return false;
      std::vector<std::string> names;
      registry.ListValues(&names);
      long highest = 0;
      // Foreign values count as -1 and cannot raise the start value 0, so the first request gets
      // number 1. With 000003 and 000007 present the next is 000008: gaps are not filled, since a
      // lower number would run out of turn.
      for (const std::string& name : names) highest = std::max(highest, NumberOf(name));
      registry.WriteString(NameOf(highest + 1), command);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  // Deletes each of our values whose deletion path satisfies match; first serves only the error
  // message. An absent RunOnce key means nothing is planned and is no error.
  template <typename Match>
  static void RemoveWhere(const Match& match, const std::string& first) {
    Registry registry(RegistryRoot::kCurrentUser, RegistryAccess::kAll);
    if (!OpenRunOnce(registry, false)) return;
    std::vector<std::string> names;
    if (!registry.ListValues(&names)) return;
    // The names were collected beforehand, so deleting values does not disturb the listing.
    for (const std::string& name : names) {
      RegistryValue value;
      if (NumberOf(name) < 0 || !registry.ReadValue(name, &value)) continue;
      // Registry text may include its terminating NUL. Left in, it would stand after the closing
      // quote, and DeletedPath would not recognise the command.
      const std::string deleted = DeletedPath(value.data.substr(0, value.data.find('\0')));
      if (deleted.empty() || !match(deleted)) continue;
      // Unlike Add, this raises: a value left behind would still delete the path at the next
      // logon.
      if (!registry.DeleteValue(name)) {
        Throw<Exception>("Cannot cancel the deletion of " + first +
                         " planned for the next logon of the user");
      }
    }
  }
};

}  // namespace

NextStart& UserNextStart() {
  static UserList list;
  return list;
}
