#include "sys/path_safety.h"

#include <algorithm>
#include <numeric>

#include "platform/names.h"
#include "sys/string_utils.h"

std::string UnsafeRelativePathReason(const std::string& name) {
  if (name.empty()) return "the name is empty";
  if (name.find(':') != std::string::npos) return "it contains ':' (a drive or stream)";
  for (char c : name) {
    // A NUL would cut the name short at the system call, so the file made
    // would not be the one listed and logged; no control code is a valid
    // Windows file name character anyway.
    if (static_cast<unsigned char>(c) < 32) return "it contains a control character";
  }
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < name.size() && !IsPathSeparator(name[end])) ++end;
    std::string part = name.substr(start, end - start);
    if (part.empty()) {
      return start == 0 ? "it is an absolute path" : "it has an empty path component";
    }
    if (part == "..") return "it leads out of its folder with '..'";
    // "." would make the name stand for the folder itself; so would any
    // component of only dots and blanks, which Windows cuts away at the end
    // of a path ("..." and ". " both name the folder they sit in).
    if (part == ".") return "it names its own folder with '.'";
    if (part.find_first_not_of(". ") == std::string::npos) {
      return "it has a component of only dots and blanks, which names its own folder";
    }
    std::string unholdable = UnholdableNameReason(part);
    if (!unholdable.empty()) return unholdable;
    if (end == name.size()) return "";
    start = end + 1;
  }
}

bool IsPathInside(const std::string& path, const std::string& folder) {
  // A folder of separators only is no folder to be inside of.
  std::string base = WithoutTrailingSeparators(folder);
  if (base.empty() || IsPathSeparator(base.back())) return false;
  if (path.size() <= base.size() + 1) return false;
  for (size_t i = 0; i < base.size(); ++i) {
    char a = path[i], b = base[i];
    if (IsPathSeparator(a) && IsPathSeparator(b)) continue;
    if (AsciiLower(a) != AsciiLower(b)) return false;
  }
  if (!IsPathSeparator(path[base.size()])) return false;
  return IsSafeRelativePath(path.substr(base.size() + 1));
}

bool IsVolumeRoot(const std::string& path) {
  std::string rest = WithoutTrailingSeparators(path);
  if (rest.empty() || (rest.size() == 1 && IsPathSeparator(rest[0]))) return true;
  const bool device = rest.size() >= 4 && IsPathSeparator(rest[0]) && IsPathSeparator(rest[1]) &&
                      (rest[2] == '?' || rest[2] == '.') && IsPathSeparator(rest[3]);
  if (device) {
    rest = rest.substr(4);
    if (rest.size() >= 4 && EqualsIgnoringAsciiCase(rest.substr(0, 3), "unc") &&
        IsPathSeparator(rest[3])) {
      rest = "\\\\" + rest.substr(4);
    }
  }
  if (rest.size() == 2 && rest[1] == ':') return true;
  if (rest.size() < 2 || !IsPathSeparator(rest[0]) || !IsPathSeparator(rest[1])) return false;
  // "\\server\share": at most two names after the leading separators.
  int names = 0;
  bool in_name = false;
  for (size_t i = 2; i < rest.size(); ++i) {
    if (IsPathSeparator(rest[i])) {
      in_name = false;
    } else if (!in_name) {
      in_name = true;
      ++names;
    }
  }
  return names <= 2;
}

namespace {

bool SameButForSeparators(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && !(IsPathSeparator(a[i]) && IsPathSeparator(b[i]))) return false;
  }
  return true;
}

}  // namespace

std::string UnholdablePathReason(const std::string& path) {
  for (size_t start = 0; start <= path.size();) {
    size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    std::string reason = UnholdableNameReason(std::string_view(path).substr(start, end - start));
    if (!reason.empty()) return reason;
    start = end + 1;
  }
  return "";
}

std::string NameClashReason(const StringList& names) {
  std::vector<uint32_t> order(names.size());
  std::iota(order.begin(), order.end(), 0u);
  // Sorted as Windows tells files apart, one file's names stand together,
  // and a file stands right before the names below a folder of its name.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const int by_name = CompareAsWindowsNames(names[a], names[b]);
    return by_name < 0 || (by_name == 0 && a < b);
  });
  for (size_t k = 1; k < order.size(); ++k) {
    const std::string& first = names[order[k - 1]];
    const std::string& second = names[order[k]];
    if (CompareAsWindowsNames(first, second) == 0) {
      // The same name twice installs twice, the later over the earlier.
      if (SameButForSeparators(first, second)) continue;
      return "\"" + ShortForMessage(first) + "\" and \"" + ShortForMessage(second) +
             "\": they are one file on Windows, which ignores letter case and dots and blanks "
             "at the end of names";
    }
    if (IsWindowsFolderOf(first, second)) {
      return "\"" + ShortForMessage(first) + "\" and \"" + ShortForMessage(second) +
             "\": the one is a file, the other needs a folder of that name";
    }
  }
  return "";
}
