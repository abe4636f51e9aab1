// The optional trace of one run (/log=FILE): a few lines of text naming what
// the program was asked to do, what it did and, on failure, the message. It
// is what an administrator reads after an unattended run, so each line goes
// to the file at once and the file is not held open between lines: a run
// that dies half-way still leaves its trace, and it can be read meanwhile.
#pragma once

#include <string>


class RunTrace {
 public:
  // No file: every Line is dropped.
  RunTrace() = default;
  // Creates the file at path, or empties an existing one. Raises
  // EFCreateError "Cannot create file <path>" when it cannot.
  explicit RunTrace(const std::string& path);

  // Appends text and CR LF. A trace that cannot be opened again raises
  // EFOpenError, a line that cannot be written EWriteError: a trace the
  // caller asked for must not go missing silently.
  void Line(const std::string& text);

  bool active() const { return !path_.empty(); }

 private:
  std::string path_;
};
