// The optional trace of one run (/log=FILE): a few lines of text naming what
// the program was asked to do, what it did and, on failure, the message. It
// is what an administrator reads after an unattended run, so each line goes
// to the file at once: a run that dies half-way still leaves its trace.
#pragma once

#include <memory>
#include <string>

#include "platform/env.h"

class RunTrace {
 public:
  // No file: every Line is dropped.
  RunTrace() = default;
  // Creates the file at path, or empties an existing one. Raises
  // EFCreateError "Cannot create file <path>" when it cannot.
  explicit RunTrace(const std::string& path);

  // Appends text and CR LF. A line that cannot be written raises
  // EWriteError: a trace the caller asked for must not go missing silently.
  void Line(const std::string& text);

  bool active() const { return file_ != nullptr; }

 private:
  std::unique_ptr<RawFile> file_;
};
