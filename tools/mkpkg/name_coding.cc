#include "tools/mkpkg/name_coding.h"

#include "platform/code_page.h"
#include "platform/errors.h"
#include "platform/host_files.h"
#include "sys/path_utils.h"

int ParseCodePage(const std::string& text) {
  if (text.empty()) return kDefaultCodePage;
  int cp = 0;
  bool digits = text.size() <= 5;
  for (char c : text) {
    if (c < '0' || c > '9') digits = false;
  }
  if (digits) cp = std::stoi(text);
  if (!digits || !CodePageKnown(cp)) {
    throw Exception("--codepage " + text + ": not a code page this machine can convert to");
  }
  return cp;
}

std::string Encode(const std::string& text, int cp, const std::string& what) {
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
  std::string out;
  if (!FromCodePage(text, cp, &out)) {
    throw Exception(what + " has bytes that mean nothing in code page " + std::to_string(cp));
  }
  return out;
}
