// The rules by which Windows spells and compares names, in one place for
// every layer: ASCII letters match without regard to case (all other bytes
// exactly, so no code page is assumed), and both '\' and '/' separate
// folders.
#pragma once

#include <string>

// 'A'..'Z' turned into 'a'..'z'; every other byte unchanged.
char AsciiLower(char c);
std::string AsciiLower(std::string text);

// Whether a and b are equal when ASCII case is ignored.
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b);

bool IsPathSeparator(char c);

// The one spelling of a path by which Windows tells files apart: ASCII
// lower case, every separator a '\'. Two paths name the same file when
// their keys are equal (short names and "." or ".." aside).
std::string PathKey(std::string path);

// path without its trailing separators; a path made of separators only
// keeps its first one ("\\" gives "\"), so a root stays a root.
std::string WithoutTrailingSeparators(std::string path);
