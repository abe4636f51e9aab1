// How mkpkg writes an output file without ever destroying an input or a
// good file: the output is written under a scratch name beside it and put
// in place only once complete; a failure before that leaves no scratch file
// and the old file of that name, if any, untouched.
#pragma once

#include <string>
#include <vector>

class OutputGuard {
 public:
  // Refuses (Exception) an output that is one of inputs, by any spelling or
  // link, before anything is written.
  explicit OutputGuard(std::string path, const std::vector<std::string>& inputs = {});
  ~OutputGuard();  // removes the scratch file unless Commit() succeeded
  OutputGuard(const OutputGuard&) = delete;
  OutputGuard& operator=(const OutputGuard&) = delete;

  // Where to write; the output itself is not touched before Commit().
  const std::string& scratch() const { return scratch_; }

  // Puts the complete scratch file in place of the output, replacing an
  // older file of that name. Raises Exception when it cannot; the older
  // file then stays as it was.
  void Commit();

 private:
  std::string path_;
  std::string scratch_;
  bool committed_ = false;
};

// Refuses (Exception) an output path that lies inside folder, by any
// spelling or link: what is read from the folder must not be written there.
// what names the folder in the message ("the medium", "the folder it packs").
void RefuseOutputInside(const std::string& output, const std::string& folder,
                        const std::string& what);
