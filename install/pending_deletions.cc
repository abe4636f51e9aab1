/*
 * Takes planned deletions back off the registry's list of pending renames and out of wininit.ini.
 * The registry value is split into strings, walked as pairs of source and target, and joined again
 * without the cancelled pairs; wininit.ini is filtered line by line. Both ways write only when
 * something changed, and report a failure as false, which the two public cancelling functions turn
 * into one exception. Cancelling by path covers both lists, cancelling below a folder the registry
 * alone.
 */
#include "install/pending_deletions.h"

#include <algorithm>
#include <functional>

#include "platform/env.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/names.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"

namespace {

constexpr char kNtPrefix[] = "\\??\\";
constexpr char kDeleteKey[] = "NUL";

bool NamesOneOf(std::string path, const std::vector<std::string>& paths) {
  if (path.compare(0, 4, kNtPrefix) == 0) path.erase(0, 4);
  const std::string key = WithoutTrailingSeparators(PathKey(path));
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) {
    return !p.empty() && WithoutTrailingSeparators(PathKey(p)) == key;
  });
}

std::string WithoutLineEnd(const std::string& line) {
  size_t end = line.find_last_not_of("\r\n");
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// A [rename] line "NUL=<path>" (blanks around either part allowed) that
// names one of paths.
bool IsDeletionOf(const std::string& line, const std::vector<std::string>& paths) {
  // The first '=' divides the line, so a path may hold one itself: "NUL=C:\a=b" names C:\a=b.
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  return EqualsIgnoringAsciiCase(Trimmed(line.substr(0, equals)), kDeleteKey) &&
         NamesOneOf(Trimmed(line.substr(equals + 1)), paths);
}

std::string ReadWholeFile(const std::string& path) {
  FileStream file(path, FileMode::kOpenRead);
  std::string text(static_cast<size_t>(file.Size()), '\0');
  if (!text.empty()) file.ReadBuffer(&text[0], static_cast<int32_t>(text.size()));
  return text;
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  FileStream file(path, FileMode::kCreate);
  if (!text.empty()) file.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  file.Close();
}

// Each path, and its short form where that differs.
std::vector<std::string> WithShortForms(const std::vector<std::string>& paths) {
  std::vector<std::string> all;
  for (const std::string& p : paths) {
    all.push_back(p);
    std::string short_form = ShortPath(p);
    if (short_form != p) all.push_back(short_form);
  }
  return all;
}

// Goes down one key at a time and gives up at the first that does not open.
bool OpenSessionManager(Registry& registry) {
  for (const char* name : {"SYSTEM", "CurrentControlSet", "Control", "Session Manager"}) {
    if (!registry.OpenKey(name, false)) return false;
  }
  return true;
}

// Whether a deletion's source, as the list writes it, is one to cancel.
using DeletionFilter = std::function<bool(const std::string& source)>;

// True also when there was nothing to cancel; false only when a needed change could not be made.
bool CancelInRegistry(const DeletionFilter& cancelled) {
  RegistryValue value;
  {
    // Read first: writing the key needs rights that a look does not.
    Registry reader(RegistryRoot::kLocalMachine, RegistryAccess::kRead);
    if (!OpenSessionManager(reader) || !reader.ReadValue(kPendingRenamesValue, &value) ||
        value.type != kRegMultiSz) {
      return true;
    }
  }
  const std::vector<std::string> before = SplitMultiString(value.data);
  std::vector<std::string> after = before;
  // An odd number of strings cannot be pairs: after then stays equal to before and nothing is
  // written.
  if (before.size() % 2 == 0) {
    after.clear();
    for (size_t i = 0; i < before.size(); i += 2) {
      // Only a pair with an empty target is a deletion; a rename of the same source stays. Source
      // and target are dropped together, or every later pair would shift by one.
      if (before[i + 1].empty() && cancelled(before[i])) continue;
      after.push_back(before[i]);
      after.push_back(before[i + 1]);
    }
  }
  if (after == before) return true;
  Registry writer(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
  if (!OpenSessionManager(writer)) return false;
  // With no pair left the value itself is removed, not written as an empty list.
  if (after.empty()) return writer.DeleteValue(kPendingRenamesValue);
  // Only the data is replaced; the value keeps the type it was read with.
  value.data = JoinMultiString(after);
  try {
    writer.WriteValue(kPendingRenamesValue, value);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

bool CancelInWininit(const std::vector<std::string>& paths) {
  const std::string wininit = JoinPath(GetWindowsDir(), "wininit.ini");
  if (!Env::Default().FileExists(wininit)) return true;
  try {
    const std::string before = ReadWholeFile(wininit);
    const std::string after = WithoutWininitDeletions(before, paths);
    if (after != before) WriteWholeFile(wininit, after);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> SplitMultiString(const std::string& data) {
  std::vector<std::string> strings;
  // Without the list's own final NUL, every string ends in one. A value
  // written without that NUL reads the same.
  std::string body = data;
  // Just one NUL is taken off, because an empty last string is a deletion's target. "a\0\0\0"
  // becomes "a\0\0" and splits into "a" and "", a whole pair; taking off every NUL would leave "a"
  // alone.
  if (!body.empty() && body.back() == '\0') body.pop_back();
  size_t at = 0;
  while (at < body.size()) {
    size_t end = body.find('\0', at);
    if (end == std::string::npos) end = body.size();
    strings.push_back(body.substr(at, end - at));
    at = end + 1;
  }
  return strings;
}

// The pair "a", "" gives "a\0\0\0", and an empty list a single NUL.
std::string JoinMultiString(const std::vector<std::string>& strings) {
  std::string data;
  for (const std::string& s : strings) data += s + '\0';
  return data + '\0';
}

std::vector<std::string> WithoutPendingDeletions(const std::vector<std::string>& operations,
                                                 const std::vector<std::string>& paths) {
  if (operations.size() % 2 != 0) return operations;
  std::vector<std::string> kept;
  for (size_t i = 0; i < operations.size(); i += 2) {
    if (operations[i + 1].empty() && NamesOneOf(operations[i], paths)) continue;
    kept.push_back(operations[i]);
    kept.push_back(operations[i + 1]);
  }
  return kept;
}

void CancelPendingDeletionsBelow(const std::string& folder) {
  // The list's sources are compared as full paths, so a relative folder must be made full first.
  const std::string full = Env::Default().FullPath(folder);
  const bool done = CancelInRegistry([&](std::string source) {
    if (source.compare(0, 4, kNtPrefix) == 0) source.erase(0, 4);
    // The second test takes the folder itself, with or without a trailing separator.
    return IsPathInside(source, full) ||
           WithoutTrailingSeparators(PathKey(source)) == WithoutTrailingSeparators(PathKey(full));
  });
  if (!done) {
    Throw<Exception>("Cannot cancel the deletion of " + folder +
                     " planned for the next start of Windows");
  }
}

std::string WithoutWininitDeletions(const std::string& text, const std::vector<std::string>& paths) {
  std::string out;
  bool in_rename = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A line keeps its line end, and a last line without one runs to the end of the text.
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    at = end;
    const std::string content = Trimmed(WithoutLineEnd(line));
    if (!content.empty() && content[0] == '[') {
      // Any other section header ends the [rename] section, so a "NUL=" line elsewhere is kept.
      in_rename = EqualsIgnoringAsciiCase(content, "[rename]");
    } else if (in_rename && IsDeletionOf(content, paths)) {
      continue;
    }
    // The line goes out as read, not in its trimmed form, which served the comparison only.
    out += line;
  }
  return out;
}

void CancelPendingDeletions(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // The short forms cost a look at the disk per path: only a list that
  // holds deletions needs them.
  std::vector<std::string> all;
  // Worked out at the first call and kept. The registry filter is asked only about pairs with an
  // empty target, so a list of mere renames never gets here.
  auto all_forms = [&]() -> const std::vector<std::string>& {
    if (all.empty()) all = WithShortForms(paths);
    return all;
  };
  // Both lists are tried; the first that could not be changed is named.
  const bool registry_done =
      CancelInRegistry([&](const std::string& source) { return NamesOneOf(source, all_forms()); });
  // The file is looked for here as well because the argument all_forms() would be worked out
  // before CancelInWininit could find it missing.
  const bool wininit_done = !Env::Default().FileExists(JoinPath(GetWindowsDir(), "wininit.ini")) ||
                            CancelInWininit(all_forms());
  if (!registry_done || !wininit_done) {
    Throw<Exception>("Cannot cancel the deletion of " + paths.front() +
                     " planned for the next start of Windows");
  }
}
