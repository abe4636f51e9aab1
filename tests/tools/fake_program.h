// Small stand-ins for Windows programs in the packer's tests: the PE
// headers up to the data directories (all empty), with a little code after
// them. Enough for mkpkg to tell what kind of program it is and for a
// bundle's security directory to be found and set.
#pragma once

#include <cstdint>
#include <string>

struct FakePe {
  uint16_t machine = 0x8664;        // x64
  uint16_t characteristics = 0x22;  // an executable image, large addresses
  uint16_t subsystem = 2;           // windowed
};

inline std::string FakePeLe(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// A 64-bit optional header: the subsystem at offset 68, 16 data directories.
inline std::string FakeProgram(const FakePe& pe = FakePe()) {
  std::string dos = "MZ" + std::string(0x3A, '\0') + FakePeLe(0x40, 4);
  std::string coff = "PE" + std::string(2, '\0') + FakePeLe(pe.machine, 2) + FakePeLe(0, 2) +
                     std::string(12, '\0') + FakePeLe(112 + 16 * 8, 2) +
                     FakePeLe(pe.characteristics, 2);
  std::string optional = FakePeLe(0x20b, 2) + std::string(66, '\0') + FakePeLe(pe.subsystem, 2) +
                         std::string(38, '\0') + FakePeLe(16, 4) + std::string(16 * 8, '\0');
  return dos + coff + optional + std::string(37, '\x90');
}
