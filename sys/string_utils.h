// Small operations on texts, paths and streams shared by the whole program.
// Texts are byte strings in the ANSI code page; comparisons are exact.
#pragma once

#include <string>

#include "platform/stream.h"

// Every non-overlapping occurrence of pattern replaced, left to right; the
// inserted text is not searched again. An empty pattern changes nothing.
std::string ReplaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement);

// Appends a backslash unless s already ends in one; "" becomes "\".
void AddBackslash(std::string& s);

// dir and name with exactly one backslash added when dir lacks one; an empty
// dir gives name unchanged. Nothing else is normalised.
std::string JoinPath(const std::string& dir, const std::string& name);

// Everything up to and including the last backslash or colon; "" if none.
std::string ExtractFilePath(const std::string& path);
// The rest after ExtractFilePath.
std::string ExtractFileName(const std::string& path);

// The running program's folder, with a trailing backslash.
std::string GetExeDir();

// A 32-bit little-endian signed count, then that many bytes; a count of 0 or
// less is the empty text. Raises EReadError when the stream ends early.
std::string ReadCountedString(Stream& stream);
void WriteCountedString(Stream& stream, const std::string& text);

// 32-bit little-endian integers, as every count and size in our files.
int32_t ReadInt32(Stream& stream);
void WriteInt32(Stream& stream, int32_t value);

// The text's bytes followed by CR LF.
void WriteTextLine(const std::string& text, Stream& stream);

// Asks the user for a file-system folder with the shell's folder picker,
// title as its instruction text, owner (a window handle) as its owner.
// "" when the user cancels or the choice has no file-system path.
std::string BrowseForFolder(const std::string& title, void* owner);
