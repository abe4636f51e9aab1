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
  // [general] apps split as comma text; one name "error" without the key.
  StringList AppNames;
  // [general] scope (ParseInstallScope): whom the medium installs for.
  InstallScope Scope = InstallScope::kMachine;
};

// The [locale] keys the wizard uses, in the order they are read.
constexpr int kLocaleKeys[] = {1, 2, 3, 4, 5, 6, 8, 9};

// Reads "<program_dir>setup.ini". A missing file, section or key is no error:
// each such text reads "error", and a missing scope is kMachine. A scope
// other than "machine" or "user" raises Exception "setup.ini: [general] "
// followed by ParseInstallScope's text.
SetupTexts ReadSetupIni(const std::string& program_dir);
