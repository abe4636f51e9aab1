// make_tree DIR TOTAL_MIB FILES: writes a folder tree of about TOTAL_MIB MiB
// in FILES files, spread over 20 subfolders, with mixed content (runs and
// random bytes). File sizes vary between a quarter and seven quarters of
// the mean; every 500th file is empty. The same arguments give the same
// tree, byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/mixed_content.h"

namespace {

constexpr int kFolders = 20;

std::vector<uint64_t> FileSizes(uint64_t total, int files) {
  std::vector<uint64_t> weights(files);
  uint64_t sum = 0;
  for (int i = 0; i < files; ++i) {
    weights[i] = (i % 500 == 499) ? 0 : 1 + (static_cast<uint64_t>(i) * 2654435761u) % 7;
    sum += weights[i];
  }
  std::vector<uint64_t> sizes(files);
  uint64_t given = 0;
  int last = -1;
  for (int i = 0; i < files; ++i) {
    sizes[i] = sum ? total * weights[i] / sum : 0;
    given += sizes[i];
    if (weights[i]) last = i;
  }
  if (last >= 0) sizes[last] += total - given;
  return sizes;
}

std::string FileName(int index) {
  char name[64];
  std::snprintf(name, sizeof name, "dir%02d/file%04d.bin", index % kFolders, index);
  return name;
}

bool WriteFile(const std::filesystem::path& path, uint64_t size, uint64_t variant) {
  std::vector<uint8_t> bytes(size);
  FillMixedContent(bytes.data(), bytes.size(), variant);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_tree DIR TOTAL_MIB FILES\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const uint64_t total = std::strtoull(argv[2], nullptr, 10) << 20;
  const int files = std::atoi(argv[3]);
  if (files <= 0) {
    std::fprintf(stderr, "make_tree: FILES must be at least 1\n");
    return 2;
  }
  std::vector<uint64_t> sizes = FileSizes(total, files);
  for (int i = 0; i < files; ++i) {
    std::filesystem::path path = root / FileName(i);
    std::filesystem::create_directories(path.parent_path());
    if (!WriteFile(path, sizes[i], static_cast<uint64_t>(i) + 1)) {
      std::fprintf(stderr, "make_tree: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  return 0;
}
