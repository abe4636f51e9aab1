// A medium appended to the program itself: the single-file installer.
//
// `mkpkg bundle` writes the program's own bytes, then the medium's files
// (every file of the medium folder but setup.exe) as one package archive
// with its checksum packet, then zero to seven zero bytes so that the file
// ends on a multiple of 8, then a trailer of 40 bytes:
//
//   marker (8 bytes)           kBundleMarker
//   payload offset (int64 LE)  where the archive begins
//   payload length (int64 LE)  its length
//   CRC-64 (8 bytes)           of the archive's bytes
//   marker (8 bytes)           kBundleMarker again
//
// The trailer ends where the file ends; in a file signed afterwards it ends
// where the certificate table begins (the PE's security directory names
// that place; signing appends the table there after padding the file to a
// multiple of 8, which a bundle already is). As with archives, either copy
// of the marker makes the trailer count as present, and then everything in
// it must match, so one damaged byte cannot make a bundle look plain.
#pragma once

#include <cstdint>
#include <string>

#include "platform/stream.h"
#include "sys/string_list.h"

inline constexpr char kBundleMarker[9] = "MEDIUM\x1a\x04";
inline constexpr int64_t kBundleTrailerSize = 40;

struct AppendedMedium {
  int64_t offset = 0;  // of the archive in the program file
  int64_t length = 0;
};

// The trailer for an archive at offset with this length and digest.
std::string BundleTrailer(int64_t offset, int64_t length, const std::string& digest);

// Where the trailer must end: the start of the certificate table when the
// bytes are a PE file whose security directory is set, else the file's end.
int64_t BundleEnd(const std::string& exe_path);

// Looks for a medium appended to the program file at exe_path and checks
// its checksum. False when there is none (a plain program). Raises
// Exception "the archive <exe_path> is damaged" when a trailer is there but
// anything in it or in the archive does not match.
bool FindAppendedMedium(const std::string& exe_path, AppendedMedium* found);

// The same on the bytes that file reads (it must seek); exe_path only names
// the file in the message. Reading the check and the unpacking through one
// stream means no one can swap the file between the two.
bool FindAppendedMedium(Stream& file, const std::string& exe_path, AppendedMedium* found);

// The number of bytes that are the program itself: the offset of an
// appended medium, or the whole file.
int64_t ProgramImageLength(const std::string& exe_path);

// The largest program image CopyProgramImage takes; it is held in memory.
inline constexpr int64_t kMaxProgramImage = 256 << 20;

// Writes the first `length` bytes that from reads (the program without its
// medium) into a new file to, as a plain unsigned program: a security
// directory entry (left by signing the bundle) is cleared and the PE
// checksum recomputed. An image without one is copied unchanged. Raises
// Exception for an image above kMaxProgramImage, the stream errors when from
// holds fewer bytes, and the file errors of to.
void CopyProgramImage(Stream& from, int64_t length, const std::string& to);

// Unpacks the appended medium into folder (which exists and is empty) and
// returns the names written, relative to folder. Names are checked as for
// any archive before the first file is written; a medium that brings its
// own "setup.exe" is refused, since the program is put there by the caller.
// On a failure the error passes on; what was written stays for the
// caller's RemoveUnpackedMedium. The archive is read through file, the
// stream the medium was found in; exe_path only names it in messages.
StringList UnpackAppendedMedium(Stream& file, const std::string& exe_path,
                                const AppendedMedium& medium, const std::string& folder);

// What follows the program's name in a command line, unchanged (the blank
// that separates it included), so that it can be passed on whole: the name
// runs to its closing quote when it begins with one, else to the first
// blank (a code from 1 to 32, as SplitParameters has it).
std::string CommandLineTail(const std::string& command_line);

// Removes folder with everything in it, never acting through a link found
// inside (RemoveTree). Never raises.
void RemoveUnpackedMedium(const std::string& folder);
