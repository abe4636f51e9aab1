// Operations on texts. Texts are byte strings in the ANSI code page;
// comparisons are exact.
#pragma once

#include <string>

// Every non-overlapping occurrence of pattern replaced, left to right; the
// inserted text is not searched again. An empty pattern changes nothing.
std::string ReplaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement);
