#include "tools/mkpkg/coding_options.h"

#include <cstdlib>

#include "tools/mkpkg/zstd_encoder.h"

const char kCodingOptionsUsage[] = "[--coding rle|zstd] [--level N]";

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

bool ParseLevel(const std::string& text, int* level) {
  if (text.empty() || text.size() > 3) return false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  *level = std::atoi(text.c_str());
  return *level >= ZstdMinLevel() && *level <= ZstdMaxLevel();
}

}  // namespace

bool TakeCodingOptions(std::vector<std::string>& operands, PackCoding* coding,
                       std::string* problem) {
  std::string value;
  bool missing = false;
  if (TakeOption(operands, "--coding", &value, &missing)) {
    if (missing || (value != "rle" && value != "zstd")) {
      *problem = "--coding takes rle or zstd";
      return false;
    }
    coding->coding = value == "rle" ? ArchiveCoding::kRunLength : ArchiveCoding::kZstd;
  }
  if (TakeOption(operands, "--level", &value, &missing)) {
    if (missing || !ParseLevel(value, &coding->level)) {
      *problem = "--level takes a number from " + std::to_string(ZstdMinLevel()) + " to " +
                 std::to_string(ZstdMaxLevel());
      return false;
    }
    if (coding->coding == ArchiveCoding::kRunLength) {
      *problem = "--level applies to the zstd coding only";
      return false;
    }
  }
  return true;
}
