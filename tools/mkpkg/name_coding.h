// mkpkg reads and prints text in the host's encoding (UTF-8 on Linux), as
// the publisher's machine does; the names in an archive and the texts of a
// medium's INI files are in the Windows code page that setup reads them in
// (the system's ANSI code page on the user's machine).
#pragma once

#include <string>
#include <vector>

constexpr int kDefaultCodePage = 1252;  // Western European, Windows' most common

// The value of --codepage: "" gives kDefaultCodePage. Raises Exception for
// a text that is not a number or a code page this machine cannot convert.
int ParseCodePage(const std::string& text);

// text in code page cp. Raises Exception
//   <what> cannot be written in code page <cp>
// when a character has no byte there (or text is not in the host's encoding).
std::string Encode(const std::string& text, int cp, const std::string& what);

// Each of names (relative to folder) encoded as above; the message names
// the file: "the name of <folder>/<name> cannot be written in ...".
std::vector<std::string> EncodeNames(const std::vector<std::string>& names, int cp,
                                     const std::string& folder);

// text in code page cp in the host's encoding. Raises Exception
//   <what> has bytes that mean nothing in code page <cp>
std::string Decode(const std::string& text, int cp, const std::string& what);
