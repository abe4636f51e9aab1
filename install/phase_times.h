// Where the time of one installation goes, for the benchmark of installing
// (scripts/bench-install.sh). Measured only when the environment variable
// SETUP_PHASE_TIMES is set to a non-empty value when the program starts;
// the installer then ends its notices with one line
//   Phase times (ms): check 12, decode 840, create 310, ...
// which the run's trace (/log=FILE) shows. Otherwise a phase costs one test
// of a flag and the clock is never read.
//
// Used by one thread, the installer's; the writing threads are not timed.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

enum class Phase {
  kCheck,        // the archive's record or checksum, before anything is written
  kDecode,       // the name table and the bodies out of the decoder
  kFolders,      // folders looked for and made
  kJournal,      // the rollback journal: lookups, records, moves aside
  kCreate,       // opening each large file, which the installer writes itself
  kWrite,        // large bodies written and closed, and the waits for the
                 // threads that write the other files (install/file_writers.h)
  kLog,          // install.log
  kProgress,     // the progress event and the stop test
  kShortcuts,    // the shortcuts
  kUninstaller,  // uninstall.exe copied into place
  kRegistry,     // the uninstall entry, its backup, pending deletions
  kFinish,       // backups discarded, the upgrade's clean-up
  kCount
};

class PhaseTimes {
 public:
  using Clock = std::chrono::steady_clock;

  // Reads SETUP_PHASE_TIMES.
  PhaseTimes();

  bool enabled() const { return enabled_; }
  void Add(Phase phase, Clock::duration spent) { spent_[static_cast<size_t>(phase)] += spent; }
  // "Phase times (ms): check N, decode N, ..., total N", every phase named.
  std::string Summary() const;

 private:
  bool enabled_;
  std::array<Clock::duration, static_cast<size_t>(Phase::kCount)> spent_{};
};

// Adds the time from its making to its end to one phase.
class PhaseScope {
 public:
  PhaseScope(PhaseTimes& times, Phase phase) : times_(times), phase_(phase) {
    if (times_.enabled()) start_ = PhaseTimes::Clock::now();
  }
  ~PhaseScope() {
    if (times_.enabled()) times_.Add(phase_, PhaseTimes::Clock::now() - start_);
  }
  PhaseScope(const PhaseScope&) = delete;
  PhaseScope& operator=(const PhaseScope&) = delete;

 private:
  PhaseTimes& times_;
  Phase phase_;
  PhaseTimes::Clock::time_point start_{};
};
