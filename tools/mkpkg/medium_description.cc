/*
 * Turns the text of a description into a MediumDescription line by line, going on past errors so
 * that one run reports them together. Parse trims each line and hands it to Section, which sets
 * where the keys after it belong, or to Entry, which splits it at '=' and passes it to SetupEntry
 * or AppEntry according to that state. Those find the field that a key fills, or append a
 * shortcut. Defaults are filled in last, when it is known which keys were given: the English texts
 * in Parse, the archive names in ParseMediumDescription.
 */
#include "tools/mkpkg/medium_description.h"

#include <map>
#include <sstream>

#include "platform/host_files.h"
#include "platform/names.h"
#include "sys/path_utils.h"

// The number is also the index into MediumDescription::texts, which has 10 entries, so a new row
// needs a number below 10. Number 7 has no row, and texts[7] stays empty.
const TextKey kTextKeys[8] = {
    {1, "next", "Next", "the caption of the Next button"},
    {2, "cancel", "Cancel", "the caption of the Cancel button"},
    {3, "finish", "Finish", "the caption of the Finish button on the last page"},
    {4, "choose", "Choose the application to install:",
     "the text above the list of applications on the first page"},
    {5, "installing", "Installing %, please wait...", "the text above the progress bar"},
    {6, "complete", "The installation is complete.", "the text of the last page"},
    {8, "shortcuts", "The shortcuts go to the program group %.",
     "the text of the folder page that names the program group"},
    {9, "folder", "Folder...", "the caption of the button that shows the destination folder"},
};

const TextKey* TextKeyOf(int number) {
  for (const TextKey& t : kTextKeys) {
    if (t.number == number) return &t;
  }
  return nullptr;
}

namespace {

// '\r' counts as a blank, so a file with Windows line ends parses the same on a host whose getline
// stops at '\n' only.
std::string Trim(const std::string& s) {
  size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

// A path of the publisher's machine, relative to the description.
std::string Resolve(const std::string& base_dir, const std::string& path) {
  if (path.empty()) return path;
  // A drive letter is enough to count as absolute: "C:logo.bmp" is left alone just like
  // "C:\logo.bmp".
  bool absolute = path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':');
  if (absolute || base_dir.empty()) return HostSpelling(path);
  return HostSpelling(IsPathSeparator(base_dir.back()) ? base_dir + path
                                                       : JoinPath(base_dir, path));
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// A blank followed by '#' or ';': how a comment after a value looks.
bool HoldsCommentLike(const std::string& value) {
  // Starts at 1 because each test looks at the character before. "Tools #2" is a hit, "Tools#2" is
  // not.
  for (size_t k = 1; k < value.size(); ++k) {
    if ((value[k] == '#' || value[k] == ';') && (value[k - 1] == ' ' || value[k - 1] == '\t')) {
      return true;
    }
  }
  return false;
}

bool Quoted(const std::string& value) {
  // The size test keeps a lone '"' from being its own opening and closing quote, which would make
  // Value ask for a length of 1 - 2.
  return value.size() > 1 && value.front() == '"' && value.back() == '"';
}

class Parser {
 public:
  Parser(std::string base_dir, std::vector<std::string>* problems,
         std::vector<std::string>* warnings)
      : base_dir_(std::move(base_dir)), problems_(problems), warnings_(warnings) {}

  MediumDescription Parse(std::string text) {
    if (text.compare(0, 3, kByteOrderMark) == 0) text.erase(0, 3);
    std::istringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw)) {
      // Counted before blank and comment lines are skipped, so messages give the line number an
      // editor shows, from 1.
      ++line_;
      std::string s = Trim(raw);
      if (s.empty() || s[0] == '#' || s[0] == ';') continue;
      if (s[0] == '[') {
        Section(s);
      } else {
        Entry(s);
      }
    }
    for (const TextKey& t : kTextKeys) {
      // Goes by whether the key was seen, not by whether its text is empty: "next =" keeps an
      // empty caption.
      if (!seen_setup_.count(t.key)) d_.texts[t.number] = t.english;
    }
    if (d_.apps.empty()) Problem("no [app NAME] section: the medium would offer nothing");
    return d_;
  }

 private:
  void Problem(const std::string& text) { problems_->push_back(text); }
  void LineProblem(const std::string& text) {
    problems_->push_back("line " + std::to_string(line_) + ": " + text);
  }
  void LineWarning(const std::string& text) {
    warnings_->push_back("line " + std::to_string(line_) + ": " + text);
  }

  // The value as the description means it: without enclosing double
  // quotes; a comment-like tail of an unquoted value is kept and warned of.
  std::string Value(const std::string& key, const std::string& raw) {
    if (Quoted(raw)) return raw.substr(1, raw.size() - 2);
    if (HoldsCommentLike(raw)) {
      LineWarning("the value of \"" + key + "\" keeps \"" + raw +
                  "\" whole: comments go on lines of their own (put the value in double quotes "
                  "to keep it without this warning)");
    }
    return raw;
  }

  void Section(const std::string& s) {
    if (s.back() != ']') return LineProblem("a section line must end in ']'");
    // The length cannot wrap: s starts with '[' and ends with ']', so it has at least two
    // characters.
    std::string inner = Trim(s.substr(1, s.size() - 2));
    skipping_ = false;
    if (inner == "setup") {
      // seen_setup_ is not cleared here, so a second [setup] continues the first one, and a key
      // repeated across the two is still reported.
      in_setup_ = true;
      app_ = nullptr;
      return;
    }
    if (inner.compare(0, 4, "app ") == 0 && !Trim(inner.substr(4)).empty()) {
      in_setup_ = false;
      d_.apps.push_back(AppDescription());
      // push_back may move the elements, so the pointer is taken anew after each one. It holds
      // until the next application is added; nothing else may grow apps in between.
      app_ = &d_.apps.back();
      app_->name = Trim(inner.substr(4));
      // Each application starts afresh: "dest" may appear once in every [app NAME].
      seen_app_.clear();
      return;
    }
    LineProblem("unknown section [" + inner + "]; expected [setup] or [app NAME]");
    // Its keys belong to no section we know: one message is enough, and
    // they must not land in the section before it.
    in_setup_ = false;
    app_ = nullptr;
    skipping_ = true;
  }

  void Entry(const std::string& s) {
    // The first '=' splits the line, and later ones stay in the value: "run = a=b.exe" gives
    // "a=b.exe".
    size_t eq = s.find('=');
    if (eq == std::string::npos) return LineProblem("expected KEY = VALUE");
    std::string key = Trim(s.substr(0, eq));
    // Comes after the '=' test and before Value: in an unknown section a line without '=' is still
    // reported, but its values raise no warnings.
    if (skipping_) return;
    std::string value = Value(key, Trim(s.substr(eq + 1)));
    if (in_setup_) return SetupEntry(key, value);
    if (app_) return AppEntry(key, value);
    LineProblem("\"" + key + "\" outside any section");
  }

  bool FirstTime(std::map<std::string, int>& seen, const std::string& key) {
    // emplace leaves an existing entry as it is, so the map keeps the line of the first use.
    // Callers return on false, and thus the first value wins.
    auto [it, fresh] = seen.emplace(key, line_);
    if (!fresh) {
      LineProblem("\"" + key + "\" given twice (first on line " + std::to_string(it->second) + ")");
    }
    return fresh;
  }

  void SetupEntry(const std::string& key, const std::string& value) {
    std::string* field = nullptr;
    if (key == "program") field = &d_.program;
    if (key == "logo") field = &d_.logo;
    if (key == "scope") field = &d_.scope;
    if (key == "accept") field = &d_.accept_text;
    if (key == "run") field = &d_.run_text;
    if (key == "desktop") field = &d_.desktop_text;
    for (const TextKey& t : kTextKeys) {
      if (key == t.key) field = &d_.texts[t.number];
    }
    // Tested before FirstTime, so an unknown key that is repeated is reported as unknown each
    // time, not as given twice.
    if (!field) return LineProblem("unknown key \"" + key + "\" in [setup]");
    if (!FirstTime(seen_setup_, key)) return;
    *field = key == "program" || key == "logo" ? Resolve(base_dir_, value) : value;
  }

  void AppEntry(const std::string& key, const std::string& value) {
    // Handled ahead of the other keys and without FirstTime, since an application may have many
    // shortcuts.
    if (key == "shortcut") {
      size_t bar = value.find('|');
      if (bar == std::string::npos) return LineProblem("expected shortcut = NAME | TARGET");
      const size_t second_bar = value.find('|', bar + 1);
      // In "Viewer | v.exe | desktop" the bars are at 7 and 15, so the target is the 7 characters
      // from 8, " v.exe ", trimmed. Without a second bar the length is computed from npos and
      // stays huge, and substr stops at the end of the value.
      ShortcutDescription shortcut{Trim(value.substr(0, bar)),
                                   Trim(value.substr(bar + 1, second_bar - bar - 1))};
      if (second_bar != std::string::npos) {
        // Takes all the rest, so a third '|' ends up in where and the line is refused.
        const std::string where = Trim(value.substr(second_bar + 1));
        if (where != "desktop") {
          return LineProblem("expected shortcut = NAME | TARGET | desktop, not \"| " + where +
                             "\"");
        }
        shortcut.desktop = true;
      }
      app_->shortcuts.push_back(shortcut);
      return;
    }
    std::string* field = key == "files"     ? &app_->files
                         : key == "archive" ? &app_->archive
                         : key == "dest"    ? &app_->dest
                         : key == "group"   ? &app_->group
                         : key == "license" ? &app_->license
                         : key == "run"     ? &app_->run
                                            : nullptr;
    for (const AppDetailKey& k : kAppDetailKeys) {
      // Each row carries a pointer to a member of AppDetails, so a key added to kAppDetailKeys is
      // accepted here without a change.
      if (key == k.key) field = &(app_->details.*k.field);
    }
    if (!field) return LineProblem("unknown key \"" + key + "\" in [app " + app_->name + "]");
    if (!FirstTime(seen_app_, key)) return;
    *field = key == "files" || key == "license" ? Resolve(base_dir_, value) : value;
  }

  std::string base_dir_;
  std::vector<std::string>* problems_;
  std::vector<std::string>* warnings_;
  MediumDescription d_;
  int line_ = 0;
  bool in_setup_ = false;
  AppDescription* app_ = nullptr;
  bool skipping_ = false;  // in an unknown section
  std::map<std::string, int> seen_setup_, seen_app_;
};

}  // namespace

MediumDescription ParseMediumDescription(const std::string& text, const std::string& base_dir,
                                         std::vector<std::string>* problems,
                                         std::vector<std::string>* warnings) {
  MediumDescription d = Parser(base_dir, problems, warnings).Parse(text);
  for (AppDescription& app : d.apps) {
    // Waits for the end of the parse because "archive" may stand anywhere in its section. An empty
    // value counts as left out: [app sampletools] then gets sampletools.pkg.
    if (app.archive.empty()) app.archive = app.name + ".pkg";
  }
  return d;
}
