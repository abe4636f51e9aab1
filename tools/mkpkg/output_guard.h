// Removes a half-written output when the work behind it failed, so that no
// truncated file is mistaken for a good one. Keep() once the output is
// complete.
#pragma once

#include <string>
#include <utility>

#include "platform/env.h"

class OutputGuard {
 public:
  explicit OutputGuard(std::string path) : path_(std::move(path)) {}
  ~OutputGuard() {
    if (!kept_) Env::Default().RemoveFile(path_);
  }
  OutputGuard(const OutputGuard&) = delete;
  OutputGuard& operator=(const OutputGuard&) = delete;

  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};
