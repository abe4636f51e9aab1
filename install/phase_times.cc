/*
 * Reads the switch for timing from the environment and writes the time gathered per phase as one
 * line of text.
 */
#include "install/phase_times.h"

#include <cstdlib>

namespace {

// In the order of Phase, whose values index this table; the assertion below checks the number of
// names, not their order.
constexpr const char* kPhaseNames[] = {"check",     "decode",      "folders",  "journal",
                                       "create",    "write",       "log",      "progress",
                                       "shortcuts", "uninstaller", "registry", "finish"};
static_assert(sizeof(kPhaseNames) / sizeof(kPhaseNames[0]) == static_cast<size_t>(Phase::kCount),
              "a name for every phase");

int64_t Milliseconds(PhaseTimes::Clock::duration spent) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(spent).count();
}

}  // namespace

PhaseTimes::PhaseTimes() {
  const char* wanted = std::getenv("SETUP_PHASE_TIMES");
  enabled_ = wanted != nullptr && *wanted != '\0';
}

std::string PhaseTimes::Summary() const {
  std::string text = "Phase times (ms):";
  Clock::duration total{};
  for (size_t i = 0; i < spent_.size(); ++i) {
    text += std::string(i == 0 ? " " : ", ") + kPhaseNames[i] + " " +
            std::to_string(Milliseconds(spent_[i]));
    // Summed before rounding down, so two phases of 0.6 ms show as 0 and 0 with a total of 1.
    total += spent_[i];
  }
  return text + ", total " + std::to_string(Milliseconds(total));
}
