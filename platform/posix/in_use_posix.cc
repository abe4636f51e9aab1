#include "platform/posix/in_use_posix.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/env.h"
#include "platform/in_use.h"
#include "platform/names.h"
#include "platform/posix/native_path.h"
#include "platform/registry.h"

namespace {

struct SimulatedState {
  std::mutex lock;
  std::map<std::string, SimulatedHold> holds;  // by native full path
};

SimulatedState& State() {
  static SimulatedState state;
  return state;
}

// The requests live where Windows keeps them, in the (here in-memory)
// registry's list of pending renames, so that the code that edits that list
// is played against them too.
constexpr char kNtPrefix[] = "\\??\\";
constexpr uint32_t kMultiString = 7;

bool OpenSessionManager(Registry& registry, bool create) {
  for (const char* name : {"SYSTEM", "CurrentControlSet", "Control", "Session Manager"}) {
    if (!registry.OpenKey(name, create)) return false;
  }
  return true;
}

std::vector<std::string> PendingStrings() {
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kRead);
  RegistryValue value;
  std::vector<std::string> strings;
  if (!OpenSessionManager(registry, false) ||
      !registry.ReadValue("PendingFileRenameOperations", &value)) {
    return strings;
  }
  // Every string ends in a NUL, and one more ends the list.
  std::string body = value.data;
  if (!body.empty() && body.back() == '\0') body.pop_back();
  for (size_t at = 0; at < body.size();) {
    size_t end = body.find('\0', at);
    if (end == std::string::npos) end = body.size();
    strings.push_back(body.substr(at, end - at));
    at = end + 1;
  }
  return strings;
}

std::string WithoutPrefixes(std::string path) {
  if (!path.empty() && path[0] == '!') path.erase(0, 1);
  if (path.compare(0, 4, kNtPrefix) == 0) path.erase(0, 4);
  return path;
}

std::string Key(const std::string& path) {
  return NativePath(WithoutTrailingSeparators(Env::Default().FullPath(path)));
}

}  // namespace

void SimulateHold(const std::string& path, SimulatedHold hold) {
  SimulatedState& state = State();
  std::lock_guard<std::mutex> hold_lock(state.lock);
  state.holds[Key(path)] = hold;
}

void EndSimulatedHolds() {
  SimulatedState& state = State();
  std::lock_guard<std::mutex> hold_lock(state.lock);
  state.holds.clear();
}

bool SimulatedHoldOf(const std::string& path, SimulatedHold* hold) {
  SimulatedState& state = State();
  std::lock_guard<std::mutex> hold_lock(state.lock);
  if (state.holds.empty()) return false;
  auto it = state.holds.find(Key(path));
  if (it == state.holds.end()) return false;
  *hold = it->second;
  return true;
}

void MoveSimulatedHold(const std::string& from, const std::string& to) {
  SimulatedState& state = State();
  std::lock_guard<std::mutex> hold_lock(state.lock);
  auto it = state.holds.find(Key(from));
  if (it == state.holds.end()) return;
  const SimulatedHold hold = it->second;
  state.holds.erase(it);
  state.holds[Key(to)] = hold;
}

std::vector<std::pair<std::string, std::string>> PendingAtNextStart() {
  const std::vector<std::string> strings = PendingStrings();
  std::vector<std::pair<std::string, std::string>> pending;
  for (size_t i = 0; i + 1 < strings.size(); i += 2) {
    pending.emplace_back(WithoutPrefixes(strings[i]), WithoutPrefixes(strings[i + 1]));
  }
  return pending;
}

void CarryOutNextStart() {
  EndSimulatedHolds();
  const std::vector<std::pair<std::string, std::string>> pending = PendingAtNextStart();
  {
    Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
    if (OpenSessionManager(registry, false)) registry.DeleteValue("PendingFileRenameOperations");
  }
  Env& env = Env::Default();
  for (const auto& request : pending) {
    if (request.second.empty()) {
      if (!env.RemoveFile(request.first)) env.RemoveFolder(request.first);
      continue;
    }
    env.RemoveFile(request.second);
    env.MoveFileTo(request.first, request.second);
  }
}

bool IsHeld(const std::string& path) {
  SimulatedHold hold;
  return SimulatedHoldOf(path, &hold);
}

std::vector<std::string> ApplicationsHolding(const std::vector<std::string>& paths) {
  // Natively a held file names no application: the callers' fallback (the
  // files themselves) is what the tests see, as under Wine.
  (void)paths;
  return {};
}

bool MoveAtNextStart(const std::string& from, const std::string& to) {
  std::vector<std::string> strings = PendingStrings();
  strings.push_back(kNtPrefix + from);
  strings.push_back(to.empty() ? "" : "!" + std::string(kNtPrefix) + to);
  std::string data;
  for (const std::string& string : strings) data += string + '\0';
  RegistryValue value;
  value.type = kMultiString;
  value.data = data + '\0';
  Registry registry(RegistryRoot::kLocalMachine, RegistryAccess::kAll);
  if (!OpenSessionManager(registry, true)) return false;
  registry.WriteValue("PendingFileRenameOperations", value);
  return true;
}
