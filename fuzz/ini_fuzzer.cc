// The INI files setup reads, through the reader the native build uses:
// setup.ini (ReadSetupIni) and an application's INI (LoadAppList). Two ways
// in, chosen by the first byte's low bit:
//
//   0: the rest is the file, as setup.ini and as app.ini. Every value read
//      is at most IniFile::kMaxValue bytes; the application names written
//      back as comma text split into the same list; the application's INI
//      either loads (then it has exactly max(count, 0) shortcuts, the count
//      at most the limit) or fails with the count's own two errors; a count
//      that StrToInt accepts reads back the same in decimal and in "$" hex.
//   1: the rest is a list of entries (one a line: a byte choosing section,
//      key and spelling, then the value), written out as an INI file the
//      way a person might write it: names in varied case, blanks around
//      names, keys and values, quotes where a value needs them, comments
//      and blank lines between. Every section and key then reads as the
//      first entry written for it (cut to kMaxValue), or as the default.
#include <cstdint>
#include <string>
#include <vector>

#include "app/setup_texts.h"
#include "config/app_list.h"
#include "config/ini_utils.h"
#include "fuzz/fuzz_files.h"
#include "platform/errors.h"
#include "platform/ini_file.h"
#include "sys/path_safety.h"

namespace {

const char* const kSections[] = {"locale", "general", "data", "links"};
const char* const kKeys[] = {"1", "apps", "arc", "count", "data1", "name1", "9", "pgroup"};
constexpr int kSectionCount = 4, kKeyCount = 8;
const char kDefault[] = "<default>";

std::string CommaText(const StringList& items) {
  std::string text;
  for (const std::string& item : items) {
    text += text.empty() ? "\"" : ",\"";
    for (char c : item) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += '"';
  }
  return text;
}

// False when StrToInt refuses text.
bool CheckCount(const std::string& text, int32_t* value) {
  try {
    *value = StrToInt(text);
  } catch (const EConvertError& e) {
    // what() ends at a NUL the count may hold here (never on Windows,
    // whose reader stops a value there).
    CHECK(std::string(e.what()) == ("'" + text + "' is not a valid integer value").c_str());
    return false;
  }
  CHECK(StrToInt(std::to_string(*value)) == *value);
  char hex[16];
  std::snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(*value));
  CHECK(StrToInt(hex) == *value);
  return true;
}

void RawFile(const std::string& bytes) {
  WriteScratchFile("setup.ini", bytes);
  WriteScratchFile("app.ini", bytes);
  const SetupTexts texts = ReadSetupIni(ScratchFolder());
  for (const std::string& text : texts.LocaleText) CHECK(text.size() <= IniFile::kMaxValue);
  CHECK(SplitCommaText(CommaText(texts.AppNames)) == texts.AppNames);

  const IniFile ini(ScratchFolder() + "/app.ini");
  int32_t count = 0;
  const bool accepted = CheckCount(ini.ReadString("links", "count", "0"), &count);
  // A license or program to start that would leave its folder is refused
  // once the slot is read.
  bool unsafe = false;
  for (const char* key : {kRunKey, kLicenseKey}) {
    const std::string value = ini.ReadString("data", key, "");
    if (!value.empty() && !IsSafeRelativePath(value)) unsafe = true;
  }
  AppList apps;
  try {
    LoadAppList({"app"}, apps, ScratchFolder());
  } catch (const EConvertError&) {
    CHECK(!accepted);
    return;
  } catch (const Exception& e) {
    CHECK(accepted);
    const std::string what = e.what();
    const std::string values = kLinkDesktopValues;
    if (what.compare(0, 15, "[links] desktop") == 0) {
      // A shortcut's desktop key of another value than 1, 0 or nothing.
      CHECK(count >= 1 && count <= AppItem::kMaxLinks);
      CHECK(what.size() > values.size() &&
            what.compare(what.size() - values.size(), values.size(), values) == 0);
      return;
    }
    if (count <= AppItem::kMaxLinks) {
      CHECK(unsafe);
      CHECK(what.rfind("app.ini: [data] ", 0) == 0);
      return;
    }
    CHECK(std::string(e.what()) == "Too many shortcuts: [links] count=" + std::to_string(count) +
                                       ", at most 1000 are allowed");
    return;
  }
  CHECK(!unsafe);
  const AppItem& item = apps.Items[0];
  CHECK(accepted && apps.Count == 1 && item.LinkCount == count && count <= AppItem::kMaxLinks);
  const size_t links = item.LinkCount > 0 ? static_cast<size_t>(item.LinkCount) : 0;
  CHECK(item.LinkTargets.size() == links && item.LinkNames.size() == links &&
        item.LinkDesktop.size() == links);
  for (const std::string& name : item.LinkNames) CHECK(name.size() <= IniFile::kMaxValue);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The name in the case the bits choose, letter by letter.
std::string Spelled(const char* name, unsigned bits) {
  std::string s = name;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((bits >> (i % 8) & 1) && s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 32);
  }
  return s;
}

// How a person keeps a value whole: quotes when its ends are blanks or
// would themselves be taken for quotes, or just because.
std::string Written(const std::string& value, bool quote_anyway) {
  const bool needs = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                        ((value.front() == '"' || value.front() == '\'') &&
                                         value.size() >= 2 && value.back() == value.front()));
  return needs || quote_anyway ? "\"" + value + "\"" : value;
}

struct Entry {
  int section, key;
  std::string value;
};

void WrittenFile(const std::string& bytes) {
  std::vector<Entry> entries;
  std::string file;
  int section = -1;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    const unsigned choice = static_cast<uint8_t>(line[0]);
    const Entry entry{static_cast<int>(choice % kSectionCount),
                      static_cast<int>(choice / kSectionCount % kKeyCount), line.substr(1)};
    if (entry.section != section || (choice & 0x80)) {
      section = entry.section;
      file += (choice & 0x20 ? " [ " : "[") + Spelled(kSections[section], choice) + "]\r\n";
    }
    if (choice & 0x40) file += choice & 1 ? "; a comment = with [brackets]\n" : " \t\n";
    file += (choice & 0x10 ? "\t" : "") + Spelled(kKeys[entry.key], choice >> 3) +
            (choice & 0x08 ? " =  " : "=") + Written(entry.value, choice & 0x04) + "\r\n";
    entries.push_back(entry);
  }
  WriteScratchFile("written.ini", file);
  const IniFile ini(ScratchFolder() + "/written.ini");
  for (int s = 0; s < kSectionCount; ++s) {
    for (int k = 0; k < kKeyCount; ++k) {
      std::string expected = kDefault;
      for (const Entry& e : entries) {
        if (e.section == s && e.key == k) {
          expected = e.value.substr(0, IniFile::kMaxValue);
          break;
        }
      }
      CHECK(ini.ReadString(Spelled(kSections[s], s + k), kKeys[k], kDefault) == expected);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    WrittenFile(rest);
  } else {
    RawFile(rest);
  }
  return 0;
}
