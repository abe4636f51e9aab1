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

#include "sys/string_list.h"
#include "platform/stream.h"

// More files than any real package holds. The name table is read before
// anything is written and before a stop request is looked at, so a forged
// count is refused at once rather than read name by name.
constexpr int32_t kMaxArchiveFiles = 1000000;
// The longest path Windows has at all; a longer name could never be made.
constexpr int32_t kMaxArchiveNameLength = 32767;

// Reads the file count and the name table, appending the names to list in
// table order (duplicates kept) and leaving stream at the first body's size.
// Every name is checked as it is read, so a hostile archive is refused
// before any file is written: a name that is empty, absolute, has a drive,
// a ':' or an empty component, or climbs out with "..", raises Exception
//   Unsafe file name in archive: "<name>" (<reason>)
// '/' counts as a separator like '\'. Safe names are appended unchanged.
// A count above kMaxArchiveFiles raises Exception
//   Too many files in archive: <count>, at most <limit> are allowed
// and a name longer than kMaxArchiveNameLength, before its bytes are read,
//   File name too long in archive: <length> bytes, at most <limit> are allowed
void ReadFileList(StringList& list, Stream& stream);

// Reads one body's size. A negative size raises Exception
//   Invalid file size in archive: <size>
int32_t ReadBodySize(Stream& archive);

// Reads one body's size (as ReadBodySize) and copies exactly that many bytes
// from archive to file, in bounded chunks (a body is never held in memory
// whole). A size of 0 copies nothing.
void ReadBody(Stream& archive, Stream& file);

// Reads a decoded stream to its end, keeping nothing: true when it is
// exactly one layout as the readers above take it (a count of at most
// kMaxArchiveFiles, names of at most kMaxArchiveNameLength bytes, sizes not
// negative) with not one byte after the last body. Names are not checked;
// errors of the stream pass through.
bool IsExactLayout(Stream& decoded);
