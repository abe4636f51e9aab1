// The description file of `mkpkg medium` read as mkpkg reads it
// (ParseMediumDescription), with no folder to resolve paths against.
//
// Input: the description's text.
//
// Checked beyond not crashing: every problem and warning names its line
// within the text or none; every application has a name and an archive
// name. A description read without problems means what it says: written
// back in one plain form (every value in double quotes, every key given)
// it reads back to the same description, without problems or warnings.
// Read against a folder, only the paths of files on the publisher's
// machine (program, logo, files) may change.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_streams.h"
#include "tools/mkpkg/medium_description.h"

namespace {

std::string Line(const std::string& key, const std::string& value) {
  return key + " = \"" + value + "\"\n";
}

std::string PlainForm(const MediumDescription& d) {
  std::string text = "[setup]\n" + Line("program", d.program) + Line("logo", d.logo);
  for (const TextKey& t : kTextKeys) text += Line(t.key, d.texts[t.number]);
  text += Line("desktop", d.desktop_text);
  for (const AppDescription& app : d.apps) {
    text += "[app " + app.name + "]\n" + Line("files", app.files) + Line("archive", app.archive) +
            Line("dest", app.dest) + Line("group", app.group);
    for (const AppDetailKey& k : kAppDetailKeys) text += Line(k.key, app.details.*k.field);
    for (const ShortcutDescription& s : app.shortcuts) {
      text += Line("shortcut", s.name + " | " + s.target + (s.desktop ? " | desktop" : ""));
    }
  }
  return text;
}

bool SameShortcuts(const std::vector<ShortcutDescription>& a,
                   const std::vector<ShortcutDescription>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].target != b[i].target || a[i].desktop != b[i].desktop) {
      return false;
    }
  }
  return true;
}

// Equal in everything but the three paths of the publisher's machine when
// with_paths is false.
bool Same(const MediumDescription& a, const MediumDescription& b, bool with_paths) {
  if (a.texts != b.texts || a.desktop_text != b.desktop_text || a.apps.size() != b.apps.size()) {
    return false;
  }
  if (with_paths && (a.program != b.program || a.logo != b.logo)) return false;
  for (size_t i = 0; i < a.apps.size(); ++i) {
    const AppDescription &x = a.apps[i], &y = b.apps[i];
    if (x.name != y.name || x.archive != y.archive || x.dest != y.dest || x.group != y.group ||
        !SameShortcuts(x.shortcuts, y.shortcuts)) {
      return false;
    }
    if (with_paths && x.files != y.files) return false;
    for (const AppDetailKey& k : kAppDetailKeys) {
      if (x.details.*k.field != y.details.*k.field) return false;
    }
  }
  return true;
}

size_t LineCount(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (!text.empty() && text.back() != '\n');
}

// "line N: ..." with 1 <= N <= lines, or no line number at all.
void CheckNumbered(const std::vector<std::string>& messages, size_t lines) {
  for (const std::string& m : messages) {
    if (m.compare(0, 5, "line ") != 0) continue;
    const size_t colon = m.find(':');
    CHECK(colon != std::string::npos && colon > 5);
    const unsigned long n = std::stoul(m.substr(5, colon - 5));
    CHECK(n >= 1 && n <= lines);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> problems, warnings;
  const MediumDescription d = ParseMediumDescription(text, "", &problems, &warnings);
  CheckNumbered(problems, LineCount(text));
  CheckNumbered(warnings, LineCount(text));
  for (const AppDescription& app : d.apps) CHECK(!app.name.empty() && !app.archive.empty());

  std::vector<std::string> problems_there, warnings_there;
  const MediumDescription there =
      ParseMediumDescription(text, "base/dir", &problems_there, &warnings_there);
  CHECK(problems_there == problems && warnings_there == warnings && Same(d, there, false));
  if (!problems.empty()) return 0;

  std::vector<std::string> problems_again, warnings_again;
  const MediumDescription again =
      ParseMediumDescription(PlainForm(d), "", &problems_again, &warnings_again);
  CHECK(problems_again.empty() && warnings_again.empty());
  CHECK(Same(d, again, true));
  return 0;
}
