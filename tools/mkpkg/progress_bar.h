// A one-line progress bar on a terminal, redrawn with a carriage return.
// When disabled (stderr is not a terminal) it writes nothing at all, so
// logs and pipes stay clean.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

class ProgressBar {
 public:
  ProgressBar(std::ostream& out, bool enabled, std::string label);
  // Ends the line if anything was drawn.
  ~ProgressBar();

  // Redraws only when the shown percentage changes.
  void Update(int64_t done, int64_t total);

 private:
  std::ostream& out_;
  bool enabled_;
  std::string label_;
  int shown_ = -1;
};
