// Operations on texts. Texts are byte strings in the ANSI code page;
// comparisons are exact.
#pragma once

#include <cstdint>
#include <string>

// A blank of the texts we split (comma text, command lines): any byte from
// 1 to 32, so control codes separate like spaces and NUL does not.
inline bool IsBlank(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

// Every non-overlapping occurrence of pattern replaced, left to right; the
// inserted text is not searched again. An empty pattern changes nothing.
std::string ReplaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement);

// text as a message may quote it: unchanged up to 100 bytes, else its
// first 60 and last 36 bytes with "..." between, so that a name of any
// length keeps the message one short line and stays recognisable.
std::string ShortForMessage(const std::string& text);

// A number of bytes for a message: "1048576 bytes (1.0 MiB)"; below a MiB
// the bytes alone.
std::string DescribeBytes(int64_t bytes);
