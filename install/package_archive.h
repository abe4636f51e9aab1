// Reading the decoded layout of a package archive, front to back:
//
//   file count N      int32 LE, signed; N <= 0 means no files
//   N names           counted strings: relative paths, '\' between folders
//   N bodies          for each name in order: size S (int32 LE) + S bytes
//
// Nothing lies between the regions; whatever follows the last body is never
// read. A stream that ends inside any field fails with EReadError
// "Stream read error".
#pragma once

#include <vector>

#include "sys/string_list.h"
#include "platform/stream.h"

// More files than any real package holds. The name table is read before
// anything is written and before a stop request is looked at, so a forged
// count is refused at once rather than read name by name.
constexpr int32_t kMaxArchiveFiles = 1000000;
// The longest path the installer can make, in characters (UTF-16 units):
// MAX_PATH (260) less its terminating NUL. It opens and creates files
// through the system's ANSI calls, without the "\\?\" prefix and without
// declaring itself long-path aware, and those calls take no longer path.
constexpr int32_t kMaxInstallPath = 259;
// The longest name of an installable file: the shortest destination, "C:\",
// leaves 256 characters, and no ANSI code page (UTF-8 included) spells a
// character in more than 3 bytes. A longer name can never be installed.
constexpr int32_t kMaxArchiveNameLength = 3 * (kMaxInstallPath - 3);
// The bytes of all names together: a hundred times those of a large real
// package, and still little to hold in memory.
constexpr int64_t kMaxArchiveNameBytes = int64_t{32} << 20;

// Reads the file count and the name table, appending the names to list in
// table order (duplicates kept) and leaving stream at the first body's size.
// Every name is checked as it is read, so a hostile archive is refused
// before any file is written: a name that is empty, absolute, has a drive,
// a ':' or an empty component, climbs out with "..", or that Windows
// cannot hold (UnsafeRelativePathReason) raises Exception
//   Unsafe file name in archive: "<name>" (<reason>)
// '/' counts as a separator like '\'. Safe names are appended unchanged.
// Then the names are checked together (NameClashReason: two names of one
// Windows file, a file where another needs a folder):
//   Unsafe file names in archive: <reason>
// A count above kMaxArchiveFiles raises Exception
//   Too many files in archive: <count>, at most <limit> are allowed
// and a name longer than kMaxArchiveNameLength, or one that takes the
// names' bytes above kMaxArchiveNameBytes, before its bytes are read,
//   File name too long in archive: <length> bytes, at most <limit> are allowed
//   File names too long in archive: more than <limit> bytes in all
// Names in messages are cut to a short line (ShortForMessage).
void ReadFileList(StringList& list, Stream& stream);

// Reads one body's size. A negative size raises Exception
//   Invalid file size in archive: <size>
int32_t ReadBodySize(Stream& archive);

// Reads one body's size (as ReadBodySize) and copies exactly that many bytes
// from archive to file, in bounded chunks (a body is never held in memory
// whole). A size of 0 copies nothing.
void ReadBody(Stream& archive, Stream& file);
// The same through piece, which grows to at most 1 MiB and is kept for the
// next body: a loop over many bodies then makes no buffer per body.
void ReadBody(Stream& archive, Stream& file, std::vector<char>& piece);

// Reads a decoded stream to its end, keeping nothing: true when it is
// exactly one layout as the readers above take it (a count of at most
// kMaxArchiveFiles, names of at most kMaxArchiveNameLength bytes, sizes not
// negative) with not one byte after the last body. Names are not checked;
// errors of the stream pass through.
bool IsExactLayout(Stream& decoded);
