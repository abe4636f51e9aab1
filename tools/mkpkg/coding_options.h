// The options that choose how mkpkg codes the archives it writes (pack,
// medium, bundle):
//   --coding rle|zstd|lzma  the coding; zstd when not given
//   --level N               the Zstandard level, 1 to the library's highest,
//                           or the LZMA preset, 0 to 9 (9 when not given)
// Each may be written "--name VALUE" or "--name=VALUE".
#pragma once

#include <string>
#include <vector>

#include "tools/mkpkg/package_writer.h"

// The usage text of the options, "[--coding rle|zstd|lzma] [--level N]".
extern const char kCodingOptionsUsage[];

// Takes the options out of operands into *coding. Returns false with
// *problem set (one line, for the usage error) when a value is missing or
// wrong, or when --level comes with --coding rle.
bool TakeCodingOptions(std::vector<std::string>& operands, PackCoding* coding,
                       std::string* problem);
