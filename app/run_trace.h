// The optional trace of one run (/log=FILE): a few lines of text naming what
// the program was asked to do, what it did and, on failure, the message. It
// is what an administrator reads after an unattended run.
//
// The file is opened once and held for the whole run, shared: a viewer may
// read it meanwhile, and the copy that a single-file installer runs appends
// its lines to the same file. Each line goes to the file at once (no
// buffering), so a run that dies half-way still leaves its trace.
//
// A line that cannot be written does not change how the run ends: the
// trace keeps the first such failure for the caller to report, and still
// tries every later line.
#pragma once

#include <memory>
#include <string>

#include "platform/env.h"

class RunTrace {
 public:
  enum class Start {
    kFresh,   // create the file, or empty an existing one
    kAppend,  // add to a file that the program which started this one holds
  };

  // No file: every Line is dropped.
  RunTrace();
  // Opens the file at path. Raises EFCreateError "Cannot create file
  // <path>" (kFresh) or EFOpenError "Cannot open file <path>" (kAppend) when
  // it cannot.
  explicit RunTrace(const std::string& path, Start start = Start::kFresh);
  ~RunTrace();
  RunTrace(const RunTrace&) = delete;
  RunTrace& operator=(const RunTrace&) = delete;

  // Appends text and CR LF at the end of the file, also after lines that
  // another process added meanwhile. Never raises.
  void Line(const std::string& text);

  bool active() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // Empty while every line was written; otherwise what went wrong first.
  const std::string& failure() const { return failure_; }

 private:
  std::string path_;
  std::unique_ptr<RawFile> file_;
  std::string failure_;
};
