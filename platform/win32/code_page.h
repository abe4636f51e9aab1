// Names between the system's wide (UTF-16) calls and the ANSI code page in
// which the program keeps every name: its archives, install logs and INI
// files hold names in that code page, and it calls the system's ANSI
// functions. A name with a character that code page lacks cannot be used
// that way; these helpers find such names before they are mangled into '?'.
// Wide texts are plain null-terminated arrays: the program stays free of
// the standard library's wide strings, which would cost it 20 KB and more.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// text (null-terminated) in the ANSI code page. *fits (may be null) becomes
// false when a character has no exact form there; it is then written as
// '?' or a look-alike, which can name no file the user meant.
std::string ToAnsiCodePage(const wchar_t* text, bool* fits);

// An existing file or folder's path for the ANSI calls: its long name when
// the code page holds it, else its short name, whose characters are ASCII.
// When neither fits (short names can be switched off per volume), the long
// name as ToAnsiCodePage gives it, and *fits (may be null) false.
std::string AnsiPath(const wchar_t* path, bool* fits);

// text of the given code page (CP_ACP, CP_UTF8, ...) in UTF-16, null-
// terminated; and null-terminated UTF-16 in UTF-8.
std::vector<wchar_t> ToWide(const std::string& text, UINT code_page);
std::string ToUtf8(const wchar_t* text);

// The number of the system's ANSI code page, as text ("1252").
std::string AnsiCodePageName();

// The start of the message for a name (given as it reads in the code page,
// with '?' for what is missing) that the code page cannot hold: what is
// the kind of name ("The folder", "The temporary folder", ...). Callers
// add what the user can do.
std::string NotInCodePageMessage(const std::string& what, const std::string& name);
