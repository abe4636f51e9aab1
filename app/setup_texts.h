// What the wizard reads from setup.ini when it starts: its page texts and the
// names of the applications it offers.
#pragma once

#include <array>
#include <string>

#include "config/comma_text.h"
#include "config/install_scope.h"

struct SetupTexts {
  // Indexed by [locale] key number; entries 0 and 7 are never read and stay
  // empty.
  std::array<std::string, 10> LocaleText;
  // [locale] 12, the desktop box; kDesktopTextDefault without the key.
  std::string DesktopText;
  // [general] apps split as comma text; one name "error" without the key.
  StringList AppNames;
  // [general] scope (ParseInstallScope): whom the medium installs for.
  InstallScope Scope = InstallScope::kMachine;
  // Optional [locale] texts, English when the key is missing: 10 the box
  // that accepts a license, 11 the box that starts the application on
  // Finish ("%" stands for the application's name as page 1 lists it).
  std::string AcceptText;
  std::string RunText;
};

inline constexpr char kDefaultAcceptText[] = "I accept the license agreement";
inline constexpr char kDefaultRunText[] = "Run %";

// The [locale] keys the wizard uses, in the order they are read.
constexpr int kLocaleKeys[] = {1, 2, 3, 4, 5, 6, 8, 9};

// The optional [locale] key of the desktop box's text, and its text when
// setup.ini has none.
constexpr int kDesktopTextKey = 12;
constexpr char kDesktopTextDefault[] = "Create shortcuts on the desktop";

// Reads "<program_dir>setup.ini". A missing file, section or key is no error:
// each such text reads "error", and a missing scope is kMachine. A scope
// other than "machine" or "user" raises Exception "setup.ini: [general] "
// followed by ParseInstallScope's text.
SetupTexts ReadSetupIni(const std::string& program_dir);
