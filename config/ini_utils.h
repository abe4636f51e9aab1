// Reading typed values from an INI file, with the program's defaults.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ini_file.h"

// The value, or "error" when the key is missing.
std::string IniString(const IniFile& ini, const std::string& section, const std::string& key);

// The value read with the default "0", converted by StrToInt.
int32_t IniInt(const IniFile& ini, const std::string& section, const std::string& key);

// Converts a text to a 32-bit integer. Accepted: leading spaces, then an
// optional sign and decimal digits within the 32-bit range; or, without a
// sign, hexadecimal digits after "$", "x", "X", "0x" or "0X" for a value
// that fits in 32 bits, taken as the 32-bit pattern. Anything else raises
// EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(const std::string& text);
