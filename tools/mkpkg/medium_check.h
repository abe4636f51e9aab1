// Checking a medium folder before it ships: everything the wizard and the
// installer will read from it, read with their own readers.
#pragma once

#include <string>
#include <vector>

#include "platform/stream.h"
#include "sys/string_list.h"

// One problem, as printed: "FILE: [SECTION] KEY: TEXT", or "FILE: TEXT"
// when no key is concerned.
struct MediumProblem {
  std::string file;  // relative to the medium folder
  std::string key;   // "[section] key", or ""
  std::string text;

  std::string Line() const;
};

// Finds every problem of the medium in dir (none: the medium is sound):
//  - setup.exe and setup.ini missing; a setup.exe that is no windowed
//    x86 or x64 Windows program; a wizard text of [locale] missing;
//    [general] apps missing, empty, with an unsafe or empty name, or more
//    than the wizard offers;
//  - for each application's INI file: the file missing; [data] arc, dest or
//    pgroup missing or empty, an archive name or a program group that is
//    not a plain relative path; the archive missing, not matching the
//    record of [data] arcsize and arccrc, damaged (checksum) or unreadable
//    (layout, unsafe names); [links] count not a number, negative, above
//    the installer's limit, or not matching the numbered keys; a shortcut
//    target that is not among the archive's files or folders, a shortcut
//    name that would leave the program group;
//  - logo.bmp present but not a readable bitmap.
// The INI files' names of files on the medium are in code_page. What works
// but may not be what the publisher wants (a logo the wizard crops) goes to
// warnings when given; it is no problem.
std::vector<MediumProblem> CheckMedium(const std::string& dir, int code_page,
                                       std::vector<MediumProblem>* warnings = nullptr);

// Decodes the whole archive at path, checking its checksum when it has one,
// and returns its names. Raises Exception on damage or a broken layout.
StringList ReadArchiveNames(const std::string& path);

// Reads the name table of the archive at path from archive (its decoding
// stream) with the installer's own reader. A table that cannot be read
// raises Exception
//   <path> is not a package archive, or is damaged (<the reader's reason>)
// since a file of any other kind fails right there, often with a count
// made of its first bytes.
StringList ReadNameTable(Stream& archive, const std::string& path);

// Whether target (relative, '\' or '/') names one of the files or a folder
// that holds one; letter case is ignored, as Windows does.
bool ArchiveHasTarget(const StringList& names, const std::string& target);

// Whether file (relative, '\' or '/') names one of the files itself, not a
// folder; letter case is ignored.
bool ArchiveHasFile(const StringList& names, const std::string& file);
