// What the wizard reads from setup.ini when it starts: its page texts and the
// names of the applications it offers.
#pragma once

#include <array>
#include <string>

#include "config/comma_text.h"

struct SetupTexts {
  // Indexed by [locale] key number; entries 0 and 7 are never read and stay
  // empty.
  std::array<std::string, 10> LocaleText;
  // [locale] 12, the desktop box; kDesktopTextDefault without the key.
  std::string DesktopText;
  // [general] apps split as comma text; one name "error" without the key.
  StringList AppNames;
};

// The [locale] keys the wizard uses, in the order they are read.
constexpr int kLocaleKeys[] = {1, 2, 3, 4, 5, 6, 8, 9};

// The optional [locale] key of the desktop box's text, and its text when
// setup.ini has none.
constexpr int kDesktopTextKey = 12;
constexpr char kDesktopTextDefault[] = "Create shortcuts on the desktop";

// Reads "<program_dir>setup.ini". A missing file, section or key is no error:
// each such text reads "error".
SetupTexts ReadSetupIni(const std::string& program_dir);
