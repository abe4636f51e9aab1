// The command line as the program reads it: SplitParameters, then
// ParseRunOptions on what follows the program's name.
//
// Input: 1 control byte (low bit: the program runs as uninstall.exe rather
// than setup.exe), then the command line after the program's name.
//
// Checked beyond not crashing:
//   - splitting: no parameter holds a quote or is empty unless quoted, and
//     the parameters written back, each in quotes, split into the same list;
//   - parsing: an accepted command line means what it says. Written back in
//     one plain form (every switch with "=", the removal's "/uninstall LOG"
//     first, the ignored words last) it parses to the same options, and a
//     removal never carries /app or /dir. Whatever the verdict, /? wins and
//     help is set exactly when a plain /? or /help was given.
#include <cstdint>
#include <string>
#include <vector>

#include "app/run_mode.h"
#include "fuzz/fuzz_streams.h"
#include "platform/names.h"

namespace {

std::string Quoted(const std::vector<std::string>& params) {
  std::string line;
  for (const std::string& p : params) line += " \"" + p + "\"";
  return line;
}

void CheckSplit(const std::string& line, const std::vector<std::string>& params) {
  for (const std::string& p : params) CHECK(p.find('"') == std::string::npos);
  if (line.find('"') == std::string::npos) {
    for (const std::string& p : params) CHECK(!p.empty());
  }
  CHECK(SplitParameters(Quoted(params)) == params);
}

bool SameOptions(const RunOptions& a, const RunOptions& b) {
  return a.mode == b.mode && a.log_path == b.log_path && a.ui == b.ui && a.app == b.app &&
         a.dest == b.dest && a.trace_path == b.trace_path && a.help == b.help &&
         a.ignored == b.ignored && a.usage_error == b.usage_error;
}

std::vector<std::string> PlainForm(const RunOptions& o) {
  std::vector<std::string> params;
  if (o.mode == RunMode::kUninstallBySwitch) params = {"/uninstall", o.log_path};
  if (o.ui == UiLevel::kQuiet) params.push_back("/quiet");
  if (o.ui == UiLevel::kPassive) params.push_back("/passive");
  if (!o.app.empty()) params.push_back("/app=" + o.app);
  if (!o.dest.empty()) params.push_back("/dir=" + o.dest);
  if (!o.trace_path.empty()) params.push_back("/log=" + o.trace_path);
  if (o.help) params.push_back("/?");
  params.insert(params.end(), o.ignored.begin(), o.ignored.end());
  return params;
}

bool AsksForHelp(const std::vector<std::string>& params) {
  for (const std::string& p : params) {
    const std::string name = AsciiLower(p);
    if (name == "/?" || name == "/help") return true;
  }
  return false;
}

void CheckOptions(const std::string& exe, const std::vector<std::string>& params) {
  const RunOptions options = ParseRunOptions(exe, params);
  // A value is taken from the next parameter only when that does not begin
  // with '/', so a plain /? or /help is always the switch.
  CHECK(options.help == AsksForHelp(params));
  if (!options.usage_error.empty()) return;
  if (options.mode != RunMode::kSetup) CHECK(options.app.empty() && options.dest.empty());
  if (options.mode == RunMode::kSetup) CHECK(options.log_path.empty());
  const RunOptions again = ParseRunOptions(exe, PlainForm(options));
  CHECK(SameOptions(options, again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string exe = data[0] & 1 ? "C:\\Program Files\\App\\UNINSTALL.EXE" : "D:\\setup.exe";
  const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::string> params = SplitParameters(line);
  CheckSplit(line, params);
  CheckOptions(exe, params);
  return 0;
}
