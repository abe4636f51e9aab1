// The description file from which `mkpkg medium` builds a medium. A plain
// text in the manner of an INI file:
//
//   # a comment: '#' or ';' first on its line; blank lines are ignored
//   [setup]
//   program = path/to/setup.exe        (optional when --setup is given)
//   logo = logo.bmp                     (optional)
//   scope = user                        (optional: machine, the default, or
//                                        user: setup.ini's [general] scope)
//   next = Next                         the wizard's texts, each optional
//   cancel = Cancel                       (English when left out): next,
//   ...                                   cancel, finish, choose, installing,
//                                         complete, shortcuts, folder
//   desktop = Create shortcuts on the desktop   (optional: the desktop
//                                         box's text, [locale] 12)
//   [app sampletools]                   one section per application, in the
//   files = sampletools                   order the wizard lists them
//   archive = sampletools.pkg           (optional; default NAME.pkg)
//   dest = C:\Program Files\Sample Tools
//   group = Sample Tools
//   shortcut = Read me | readme.txt     shortcut name | target, repeatable;
//   shortcut = Viewer | v.exe | desktop   "| desktop" puts it on the
//                                         desktop too ([links] desktopN=1)
//   version = 2.1                       (optional, as are publisher, url,
//                                        icon: every key of kAppDetailKeys)
//   license = eula.txt                  (optional) a text the user accepts
//                                        before installing
//   run = bin\app.exe                   (optional) offered to start on Finish
//
// Comments stand on lines of their own: a '#' or ';' after a value is part
// of the value, so names like "Tools #2" need no escape. Such a value is
// kept with a warning, since it is more often a comment in the wrong place;
// a value in double quotes is taken as it stands, without the quotes and
// without the warning. Blanks around keys and values are dropped. A UTF-8
// byte order mark at the start is skipped. Paths of files on the
// publisher's machine (program, logo, files) are relative to the
// description's own folder.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "config/app_list.h"

struct ShortcutDescription {
  std::string name;    // below the program group, without ".lnk"
  std::string target;  // relative to the destination folder
  bool desktop = false;  // on the desktop too
};

struct AppDescription {
  std::string name;     // the application's name: NAME.ini on the medium
  std::string files;    // the folder whose files are packed
  std::string archive;  // the archive's name on the medium
  std::string dest;
  std::string group;
  AppDetails details;  // the optional keys of the uninstall entry
  std::vector<ShortcutDescription> shortcuts;
  std::string license;  // "" or the license file, resolved against the description's folder
  std::string run;      // "" or a file of `files`, relative to the destination
};

struct MediumDescription {
  std::string program;  // setup.exe, resolved against the description's folder
  std::string logo;     // "" when none
  std::string scope;    // as written; "" when not given
  std::array<std::string, 10> texts;  // by [locale] key number
  std::string desktop_text;           // [setup] desktop, "" when not given
  std::vector<AppDescription> apps;
  // The optional texts of [setup] "accept" and "run" ([locale] 10 and 11);
  // "" leaves them out of setup.ini, and the wizard shows English ones.
  std::string accept_text;
  std::string run_text;
};

// One text of the wizard, a row per text: its [locale] key number in
// setup.ini, its key in the description, the English text setup.ini gets
// when the description leaves the key out, and where the wizard shows it
// (for messages about a missing text).
struct TextKey {
  int number;
  const char* key;
  const char* english;
  const char* shown_as;
};
extern const TextKey kTextKeys[8];

// The row of [locale] key number, or nullptr.
const TextKey* TextKeyOf(int number);

// Parses the text of a description. base_dir (with or without a trailing
// separator) resolves the relative paths; a text left out gets the English
// one of its row in kTextKeys. Problems (unknown sections or keys, a key
// given twice, a line that is no key, no application) are appended to
// problems as "LINE n: text" or "text"; the parse goes on past them so that
// all are reported at once. Warnings (a value that holds what looks like a
// comment) go to warnings the same way; they stop nothing.
MediumDescription ParseMediumDescription(const std::string& text, const std::string& base_dir,
                                         std::vector<std::string>* problems,
                                         std::vector<std::string>* warnings);
