#include "platform/posix/in_use_posix.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/env.h"
#include "platform/in_use.h"
#include "platform/names.h"
#include "platform/posix/native_path.h"

namespace {

struct SimulatedState {
  std::mutex lock;
  std::map<std::string, SimulatedHold> holds;  // by native full path
  std::vector<std::pair<std::string, std::string>> pending;
};

SimulatedState& State() {
  static SimulatedState state;
  return state;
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
  SimulatedState& state = State();
  std::lock_guard<std::mutex> hold_lock(state.lock);
  return state.pending;
}

void CarryOutNextStart() {
  EndSimulatedHolds();
  std::vector<std::pair<std::string, std::string>> pending;
  {
    SimulatedState& state = State();
    std::lock_guard<std::mutex> hold_lock(state.lock);
    pending.swap(state.pending);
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
  SimulatedState& state = State();
  std::lock_guard<std::mutex> hold_lock(state.lock);
  state.pending.emplace_back(from, to);
  return true;
}
