// What the decoding streams of the self-checking codings (Zstandard, LZMA)
// raise, so that their readers catch both alike:
//   CodedDataError   the coded data is damaged, cut or not of its coding;
//   CodedLimitError  it is intact but needs more memory to decode than the
//                    reader allows.
// what() is the decoder's own text; readers prefix the archive's name.
#pragma once

#include <string>

#include "platform/errors.h"

class CodedDataError : public Exception {
 public:
  using Exception::Exception;
};

class CodedLimitError : public Exception {
 public:
  using Exception::Exception;
};
