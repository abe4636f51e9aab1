// An install.log from outside, read as the uninstaller and an upgrade read
// it: LogOpen and LogReadEntries, then ReadEarlierInstallation on a
// destination holding it. Nothing is ever deleted.
//
// Input: 1 control byte (low bit: the upgrade asks for the group the log
// names, in another letter case; otherwise for a group of its own), then
// the log's bytes. The destination is the working folder, so relative
// entries lie inside it.
//
// Checked beyond not crashing:
//   - the reader takes exactly the logs a plain walk of the layout finds
//     whole, and fails on the others with "Stream read error", leaving no
//     log open either way;
//   - what it read, written back by LogCreate, LogAdd and LogFinish, gives
//     the input's front (negative counts written as 0) and reads back the
//     same;
//   - ReadEarlierInstallation never raises; it keeps entries only of a
//     whole log of the asked-for group (otherwise a notice says why), and
//     every entry it keeps lies, fully resolved, strictly below the
//     destination or the group's folder, while every plain relative name
//     is kept.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "fuzz/plain_fields.h"
#include "install/earlier_installation.h"
#include "install/install_log.h"
#include "install/install_places.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/names.h"
#include "sys/path_safety.h"
#include "sys/path_utils.h"

namespace {

struct Log {
  bool whole = false;
  std::string group;
  std::vector<std::string> entries;
};

// The layout walked field by field: the count, the group, then count
// entries (none for a count of 0 or less); each text a 32-bit length, then
// that many bytes (none for a length of 0 or less). front receives the
// input's bytes up to the end of the last entry, with every count and
// length below 0 as 0: what a writer gives for what was read.
class PlainWalk {
 public:
  PlainWalk(const std::string& bytes, std::string* front) : bytes_(bytes), front_(front) {}

  Log Walk() {
    Log log;
    int32_t count = 0;
    if (!Int32(&count) || !Text(&log.group)) return log;
    std::string entry;
    for (int32_t i = 0; i < count; ++i) {
      if (!Text(&entry)) return log;
      log.entries.push_back(entry);
    }
    log.whole = true;
    return log;
  }

 private:
  bool Int32(int32_t* value) {
    if (!PlainInt32(bytes_, at_, value)) return false;
    *front_ += *value < 0 ? std::string(4, '\0') : bytes_.substr(at_, 4);
    at_ += 4;
    return true;
  }

  bool Text(std::string* text) {
    int32_t length = 0;
    if (!Int32(&length)) return false;
    const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    if (bytes_.size() - at_ < n) return false;
    *text = bytes_.substr(at_, n);
    *front_ += *text;
    at_ += n;
    return true;
  }

  const std::string& bytes_;
  std::string* front_;
  size_t at_ = 0;
};

// As the uninstaller reads it; the error's text when it fails.
Log Read(const std::string& path, std::string* error) {
  Log log;
  try {
    log.group = LogOpen(path);
    log.entries = LogReadEntries();
    log.whole = true;
  } catch (const Exception& e) {
    *error = e.what();
  }
  return log;
}

void RequireClosed(const std::string& path) {
  // A log left open would make this LogOpen raise "already open".
  try {
    LogOpen(path);
    LogClose();
  } catch (const EReadError&) {
  }
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string FullKey(const std::string& path) { return PathKey(Env::Default().FullPath(path)); }

bool StrictlyBelow(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  const std::string key = FullKey(path), base = FullKey(folder) + "\\";
  return key.size() > base.size() && key.compare(0, base.size(), base) == 0;
}

std::string OtherCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  }
  return text;
}

void CheckRewritten(const Log& log, const std::string& front) {
  // The product joins its paths the Windows way.
  const std::string path = JoinPath(ScratchFolder(), "again.log");
  LogCreate(path, log.group);
  for (const std::string& e : log.entries) LogAdd(e);
  LogFinish();
  CHECK(FileBytes(ScratchFile("again.log")) == front);
  std::string error;
  const Log again = Read(path, &error);
  CHECK(again.whole && again.group == log.group && again.entries == log.entries);
}

void CheckEarlier(const Log& log, const std::string& group) {
  const EarlierInstallation earlier = ReadEarlierInstallation(ScratchFolder(), group);
  const bool counts = log.whole && EqualsIgnoringAsciiCase(log.group, group);
  if (!counts) {
    CHECK(!earlier.notice.empty() && earlier.entries.empty());
    return;
  }
  const InstallPlaces places(ScratchFolder(), group);
  // A log that counts has a notice only for entries Windows cannot hold.
  bool unholdable = false;
  for (const std::string& e : log.entries) {
    if (!places.Holds(e) && !UnholdablePathReason(e).empty()) unholdable = true;
  }
  CHECK(earlier.notice.empty() != unholdable);
  for (const std::string& e : earlier.entries) {
    CHECK(StrictlyBelow(e, ScratchFolder()) || StrictlyBelow(e, places.group_folder()));
  }
  // Kept in order; every entry passed over is no plain relative name.
  size_t at = 0;
  for (const std::string& e : log.entries) {
    if (at < earlier.entries.size() && earlier.entries[at] == e) {
      ++at;
    } else {
      CHECK(!IsSafeRelativePath(e));
    }
  }
  CHECK(at == earlier.entries.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const bool in_scratch = chdir(ScratchFolder().c_str()) == 0;
  CHECK(in_scratch);
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string path = WriteScratchFile("install.log", bytes);

  std::string front, error;
  const Log expected = PlainWalk(bytes, &front).Walk();
  const Log log = Read(path, &error);
  RequireClosed(path);
  CHECK(log.whole == expected.whole);
  if (!log.whole) {
    CHECK(error == "Stream read error");
  } else {
    CHECK(log.group == expected.group && log.entries == expected.entries);
    CheckRewritten(log, front);
  }
  CheckEarlier(log, data[0] & 1 ? OtherCase(log.group) : "Fuzz Group");
  return 0;
}
