#include "tools/mkpkg/coding_options.h"

#include <cstdlib>

#include "tools/mkpkg/lzma_encoder.h"
#include "tools/mkpkg/zstd_encoder.h"

const char kCodingOptionsUsage[] = "[--coding rle|zstd|lzma] [--level N]";

namespace {

// Removes "--name VALUE" or "--name=VALUE" from operands. Returns false
// when the option is not there; sets *missing when it has no value.
bool TakeOption(std::vector<std::string>& operands, const std::string& name, std::string* value,
                bool* missing) {
  for (size_t k = 0; k < operands.size(); ++k) {
    auto at = operands.begin() + static_cast<std::ptrdiff_t>(k);
    if (operands[k] == name) {
      if (k + 1 == operands.size()) {
        *missing = true;
        operands.erase(at);
        return true;
      }
      *value = operands[k + 1];
      operands.erase(at, at + 2);
      return true;
    }
    if (operands[k].compare(0, name.size() + 1, name + "=") == 0) {
      *value = operands[k].substr(name.size() + 1);
      operands.erase(at);
      return true;
    }
  }
  return false;
}

bool ParseLevel(const std::string& text, int lowest, int highest, int* level) {
  if (text.empty() || text.size() > 3) return false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  *level = std::atoi(text.c_str());
  return *level >= lowest && *level <= highest;
}

ArchiveCoding CodingNamed(const std::string& name) {
  if (name == "rle") return ArchiveCoding::kRunLength;
  return name == "lzma" ? ArchiveCoding::kLzma : ArchiveCoding::kZstd;
}

}  // namespace

bool TakeCodingOptions(std::vector<std::string>& operands, PackCoding* coding,
                       std::string* problem) {
  std::string value;
  bool missing = false;
  if (TakeOption(operands, "--coding", &value, &missing)) {
    if (missing || (value != "rle" && value != "zstd" && value != "lzma")) {
      *problem = "--coding takes rle, zstd or lzma";
      return false;
    }
    coding->coding = CodingNamed(value);
    if (coding->coding == ArchiveCoding::kLzma) coding->level = kLzmaDefaultLevel;
  }
  if (TakeOption(operands, "--level", &value, &missing)) {
    const bool lzma = coding->coding == ArchiveCoding::kLzma;
    const int lowest = lzma ? kLzmaMinLevel : ZstdMinLevel();
    const int highest = lzma ? kLzmaMaxLevel : ZstdMaxLevel();
    if (missing || !ParseLevel(value, lowest, highest, &coding->level)) {
      *problem = "--level takes a number from " + std::to_string(lowest) + " to " +
                 std::to_string(highest) + (lzma ? " with --coding lzma" : "");
      return false;
    }
    if (coding->coding == ArchiveCoding::kRunLength) {
      *problem = "--level applies to the zstd and lzma codings only";
      return false;
    }
  }
  return true;
}
