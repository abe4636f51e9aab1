// What an archive says of its decoded size before anything is decoded, so
// that an installation can know how much it will write before it writes.
#pragma once

#include <cstdint>
#include <string>

// The number of decoded bytes (the whole layout: count, names, sizes and
// bodies) that the archive file at path states: a Zstandard frame names
// its content size in its header, and mkpkg always writes it there. -1 for
// a run-length archive, which states nothing, for an LZMA one, whose .xz
// stream states its sizes only in the index at its end, and for a frame
// that leaves the size out or whose header cannot be read. Reads at most the header.
// Errors opening the file ("Cannot open file %s") pass through.
int64_t StatedDecodedSize(const std::string& path);
