// The rules by which Windows spells and compares names, in one place for
// every layer: ASCII letters match without regard to case (all other bytes
// exactly, so no code page is assumed), and both '\' and '/' separate
// folders.
#pragma once

#include <string>
#include <string_view>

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

// Why Windows cannot hold component (one name between separators) as the
// name of a file or folder, or "" when it can: one of the characters
// < > " | ? *, or a reserved device name (CON, PRN, AUX, NUL, COM0 to COM9,
// LPT0 to LPT9, ASCII case ignored), also followed by an extension
// ("nul.txt") or by blanks before one ("aux .log"), which opens the device
// instead of a file. Separators, ':' and control characters are the
// business of a whole path (sys/path_safety.h).
std::string UnholdableNameReason(std::string_view component);

// Orders a and b as Windows tells files apart: folder by folder (a folder
// before what lies below it and before any longer name), ASCII case
// ignored, '\' and '/' alike, and blanks and dots at the end of each name
// dropped, as the system drops them. 0 when both name one file.
int CompareAsWindowsNames(std::string_view a, std::string_view b);

// Whether folder names a folder that path lies in, compared as above
// ("Docs" and "docs.\readme.txt").
bool IsWindowsFolderOf(std::string_view folder, std::string_view path);
