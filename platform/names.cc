#include "platform/names.h"

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string PathKey(std::string path) {
  for (char& c : path) c = IsPathSeparator(c) ? '\\' : AsciiLower(c);
  return path;
}

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && IsPathSeparator(path.back())) path.pop_back();
  return path;
}

std::string UnholdableNameReason(std::string_view component) {
  const size_t bad = component.find_first_of("<>\"|?*");
  if (bad != std::string_view::npos) {
    return std::string("it contains '") + component[bad] +
           "', which Windows does not allow in names";
  }
  // The system sees a device in the part before the first dot, blanks at
  // its end dropped: "nul", "NUL.txt" and "nul .tar.gz" all open it.
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  const std::string key = AsciiLower(std::string(base));
  const bool numbered = key.size() == 4 &&
                        (key.compare(0, 3, "com") == 0 || key.compare(0, 3, "lpt") == 0) &&
                        key[3] >= '0' && key[3] <= '9';
  if (numbered || key == "con" || key == "prn" || key == "aux" || key == "nul") {
    return "\"" + std::string(component) + "\" is a reserved device name of Windows";
  }
  return "";
}

namespace {

// One name of a path between separators, without the blanks and dots
// that Windows drops at its end.
struct Component {
  std::string_view name;
  bool last;  // no separator follows
};

// The component that starts at *at; *at moves past its separator.
Component NextComponent(std::string_view path, size_t* at) {
  size_t end = *at;
  while (end < path.size() && !IsPathSeparator(path[end])) ++end;
  size_t kept = end;
  while (kept > *at && (path[kept - 1] == '.' || path[kept - 1] == ' ')) --kept;
  Component component{path.substr(*at, kept - *at), end == path.size()};
  *at = end + 1;
  return component;
}

int CompareIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// As CompareAsWindowsNames; *a_is_folder tells whether every component of
// a matched while b went on.
int CompareComponents(std::string_view a, std::string_view b, bool* a_is_folder) {
  *a_is_folder = false;
  size_t i = 0, j = 0;
  for (;;) {
    const Component x = NextComponent(a, &i), y = NextComponent(b, &j);
    const int order = CompareIgnoringAsciiCase(x.name, y.name);
    if (order != 0) return order;
    if (x.last && y.last) return 0;
    if (x.last || y.last) {
      *a_is_folder = x.last;
      return x.last ? -1 : 1;
    }
  }
}

}  // namespace

int CompareAsWindowsNames(std::string_view a, std::string_view b) {
  bool a_is_folder;
  return CompareComponents(a, b, &a_is_folder);
}

bool IsWindowsFolderOf(std::string_view folder, std::string_view path) {
  bool is_folder;
  return CompareComponents(folder, path, &is_folder) < 0 && is_folder;
}
