// Names between the system's wide (UTF-16) calls and the ANSI code page in
// which the program keeps every name: its archives, install logs and INI
// files hold names in that code page, and it calls the system's ANSI
// functions. A name with a character that code page lacks cannot be used
// that way; these helpers find such names before they are mangled into '?'.
#pragma once

#include <windows.h>

#include <string>

// text in the ANSI code page. *fits (may be null) becomes false when a
// character has no exact form there; it is then written as '?' (never as a
// look-alike, which could name another file).
std::string ToAnsiCodePage(const std::wstring& text, bool* fits);

// An existing file or folder's path for the ANSI calls: its long name when
// the code page holds it, else its short name, whose characters are ASCII.
// When neither fits (short names can be switched off per volume), the long
// name with '?'s, and *fits (may be null) false.
std::string AnsiPath(const std::wstring& path, bool* fits);

// text of the given code page (CP_ACP, CP_UTF8, ...) in UTF-16, and UTF-16
// in UTF-8.
std::wstring ToWide(const std::string& text, UINT code_page);
std::string ToUtf8(const std::wstring& text);

// The number of the system's ANSI code page, as text ("1252").
std::string AnsiCodePageName();

// The start of the message for a name (given as it reads in the code page,
// with '?' for what is missing) that the code page cannot hold: what is
// the kind of name ("The folder", "The temporary folder", ...). Callers
// add what the user can do.
std::string NotInCodePageMessage(const std::string& what, const std::string& name);
