#include "sys/path_safety.h"

#include <gtest/gtest.h>

namespace {

TEST(PathSafety, RelativeNames) {
  const std::pair<std::string, bool> cases[] = {
      {"readme.txt", true},
      {"data\\empty.dat", true},
      {"a/b/c.txt", true},
      {"x..y\\..z", true},  // dots inside a component are harmless
      {"a.\\b.", true},  // a trailing dot is only cut from the component
      {"", false},
      {"..", false},
      {"..\\..\\Windows\\x.dll", false},
      {"a\\..\\..\\b", false},
      {"a/../b", false},
      // "." and other all-dots-and-blanks components stand for the folder
      // itself: a group "." would make the Programs folder the group folder.
      {".", false},
      {".\\a", false},
      {"x\\.", false},
      {"x/./y", false},
      {"...", false},
      {". ", false},
      {"x\\. .", false},
      {"C:\\x", false},
      {"C:x", false},
      {"\\x", false},
      {"/x", false},
      {"\\\\server\\share\\x", false},
      {"file.txt:stream", false},
      {"a\\\\b", false},
      {"a\\", false},
      {std::string("a\0b", 3), false},
      {"a\tb", false},
      {"a\x1f", false},
      {"\xe5\xe4\xf6.txt", true},
      // Names Windows cannot hold, in any folder of the path.
      {"nul", false},
      {"docs\\aux.txt", false},
      {"COM1\\readme.txt", false},
      {"a\\lpt3.log\\b", false},
      {"con.d/x", false},
      {"a<b", false},
      {"q?\\x", false},
      {"x\\*", false},
      {"nullable\\console.txt", true},
  };
  for (const auto& [name, safe] : cases) {
    EXPECT_EQ(IsSafeRelativePath(name), safe) << name << ": " << UnsafeRelativePathReason(name);
  }
}

TEST(PathSafety, NamesThatAreOneFileOnWindowsClash) {
  const struct {
    StringList names;
    std::string clash;  // "" for none
  } cases[] = {
      {{"a.txt", "b.txt", "docs\\a.txt"}, ""},
      {{"Readme.txt", "README.TXT"},
       "\"Readme.txt\" and \"README.TXT\": they are one file on Windows, which ignores "
       "letter case and dots and blanks at the end of names"},
      {{"b", "a.txt", "x\\y", "A.TXT"}, "\"a.txt\" and \"A.TXT\": they are one file"},
      {{"a.txt", "a.txt."}, "\"a.txt\" and \"a.txt.\": they are one file"},
      {{"a.txt ", "a.txt"}, "\"a.txt \" and \"a.txt\": they are one file"},
      {{"Docs\\x.txt", "docs\\X.TXT"}, "\"Docs\\x.txt\" and \"docs\\X.TXT\": they are one file"},
      // Folders that differ only in case are one folder: nothing is lost.
      {{"Docs\\a.txt", "docs\\b.txt"}, ""},
      // The same name twice installs twice, the later over the earlier.
      {{"a", "b", "a"}, ""},
      {{"a\\b", "a/b"}, ""},
      {{"docs", "Docs\\a.txt"},
       "\"docs\" and \"Docs\\a.txt\": the one is a file, the other needs a folder of that name"},
      {{"a\\b\\c", "a-x", "A\\B"}, "\"A\\B\" and \"a\\b\\c\": the one is a file"},
      {{"x", "x-y", "x\\z"}, "\"x\" and \"x\\z\": the one is a file"},
      {{std::string(300, 'a'), std::string(300, 'A')},
       "\"" + std::string(60, 'a') + "..." + std::string(36, 'a') + "\" and \"" +
           std::string(60, 'A') + "..." + std::string(36, 'A') + "\": they are one file"},
  };
  for (const auto& c : cases) {
    const std::string clash = NameClashReason(c.names);
    EXPECT_EQ(clash.substr(0, c.clash.size()), c.clash) << c.names[0];
    EXPECT_EQ(clash.empty(), c.clash.empty()) << c.names[0] << ": " << clash;
  }
}

TEST(PathSafety, Inside) {
  struct Case { const char* path; const char* folder; bool inside; };
  const Case cases[] = {
      {"C:\\Apps\\Demo\\a.txt", "C:\\Apps\\Demo", true},
      {"C:\\Apps\\Demo\\a.txt", "C:\\Apps\\Demo\\", true},
      {"c:\\apps\\demo\\sub\\a.txt", "C:\\Apps\\Demo", true},
      {"C:\\Apps\\Demo", "C:\\Apps\\Demo", false},
      {"C:\\Apps\\Demo\\", "C:\\Apps\\Demo", false},
      {"C:\\Apps\\Demo2\\a.txt", "C:\\Apps\\Demo", false},
      {"C:\\Apps\\Demo\\..\\x.txt", "C:\\Apps\\Demo", false},
      {"C:\\Windows\\x.dll", "C:\\Apps\\Demo", false},
      {"C:\\x.txt", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPathInside(c.path, c.folder), c.inside) << c.path;
}

}  // namespace

namespace {

// A replay never takes a whole volume for its root.
TEST(PathSafety, VolumeRoots) {
  const std::pair<std::string, bool> cases[] = {
      {"C:", true},
      {"C:\\", true},
      {"c:/", true},
      {"C:\\\\", true},
      {"\\", true},
      {"/", true},
      {"\\\\server\\share", true},
      {"\\\\server\\share\\", true},
      {"\\\\server", true},
      {"//server/share/", true},
      {"\\\\?\\C:\\", true},
      {"\\\\.\\D:", true},
      {"\\\\?\\UNC\\server\\share\\", true},
      {"C:\\Apps", false},
      {"C:\\Apps\\", false},
      {"/tmp", false},
      {"\\\\server\\share\\folder", false},
      {"\\\\?\\C:\\Apps", false},
      {"\\\\?\\UNC\\server\\share\\folder", false},
      {"relative", false},
  };
  for (const auto& [path, root] : cases) EXPECT_EQ(IsVolumeRoot(path), root) << path;
}

}  // namespace
