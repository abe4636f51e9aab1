/*
 * Converts names between the host's encoding and a Windows code page, raising Exception where a
 * text does not fit. Encode and Decode return pure ASCII unchanged without calling the converter,
 * which is right only for code pages that keep ASCII; ParseCodePage refuses the others, so cp
 * should come from there.
 */
#include "tools/mkpkg/name_coding.h"

#include "platform/code_page.h"
#include "platform/errors.h"
#include "platform/host_files.h"
#include "sys/path_utils.h"

int ParseCodePage(const std::string& text) {
  if (text.empty()) return kDefaultCodePage;
  int cp = 0;
  // At most five digits keeps stoi within int: the largest value is 99999. When the text is no
  // number, cp stays 0 and the test below stops before CodePageKnown.
  bool digits = text.size() <= 5;
  for (char c : text) {
    if (c < '0' || c > '9') digits = false;
  }
  if (digits) cp = std::stoi(text);
  if (!digits || !CodePageKnown(cp)) {
    throw Exception("--codepage " + text + ": not a code page this machine can convert to");
  }
  // Setup reads names with the system's ANSI calls, whose code pages all
  // keep ASCII as it is (which lets ASCII names pass unconverted below).
  std::string ascii;
  // Letters, digits and the characters of paths must come back byte for byte. An EBCDIC page such
  // as 37 fails, as its 'A' is 0xC1.
  const std::string probe = "Az09\\:. ";
  if (!ToCodePage(probe, cp, &ascii) || ascii != probe) {
    throw Exception("--codepage " + text + ": not a code page Windows uses for names");
  }
  return cp;
}

namespace {

bool IsAscii(const std::string& text) {
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative, and without the cast none would be
    // found.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string Encode(const std::string& text, int cp, const std::string& what) {
  if (IsAscii(text)) return text;
  std::string out;
  if (!ToCodePage(text, cp, &out)) {
    throw Exception(what + " cannot be written in code page " + std::to_string(cp));
  }
  return out;
}

std::vector<std::string> EncodeNames(const std::vector<std::string>& names, int cp,
                                     const std::string& folder) {
  std::vector<std::string> encoded;
  encoded.reserve(names.size());
  for (const std::string& name : names) {
    encoded.push_back(Encode(name, cp, "the name of " + HostSpelling(JoinPath(folder, name))));
  }
  return encoded;
}

std::string Decode(const std::string& text, int cp, const std::string& what) {
  if (IsAscii(text)) return text;
  std::string out;
  if (!FromCodePage(text, cp, &out)) {
    throw Exception(what + " has bytes that mean nothing in code page " + std::to_string(cp));
  }
  return out;
}
