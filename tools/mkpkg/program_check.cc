#include "tools/mkpkg/program_check.h"

#include <cstdint>

#include "platform/file_stream.h"

namespace {

// The PE header fields read, at their offsets from the "PE\0\0" signature.
constexpr size_t kMachineAt = 4;
constexpr size_t kCharacteristicsAt = 22;
constexpr size_t kOptionalHeaderAt = 24;
constexpr size_t kSubsystemInOptionalHeader = 68;  // the same for PE32 and PE32+
constexpr uint16_t kMachineI386 = 0x14c;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kCharacteristicDll = 0x2000;
constexpr uint16_t kSubsystemWindowsGui = 2;
constexpr uint16_t kSubsystemWindowsConsole = 3;
// Enough for the DOS stub of any linker and the headers read.
constexpr size_t kHeadSize = 4096;

uint32_t Little(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Why head, the first bytes of a file, is no windowed x86/x64 program.
std::string HeadProblem(const std::string& head) {
  const char* not_windows = "is not a Windows program";
  if (head.size() < 0x40 || head.compare(0, 2, "MZ") != 0) return not_windows;
  const size_t pe = Little(head, 0x3c, 4);
  const size_t subsystem_at = pe + kOptionalHeaderAt + kSubsystemInOptionalHeader;
  if (pe > head.size() || head.size() - pe < 4 ||
      head.compare(pe, 4, std::string("PE\0\0", 4)) != 0 || subsystem_at + 2 > head.size()) {
    return not_windows;
  }
  const uint32_t machine = Little(head, pe + kMachineAt, 2);
  if (machine != kMachineI386 && machine != kMachineAmd64) {
    return "is a Windows program for another processor than x86 or x64";
  }
  if (Little(head, pe + kCharacteristicsAt, 2) & kCharacteristicDll)
    return "is a DLL, not a program";
  const uint32_t subsystem = Little(head, subsystem_at, 2);
  if (subsystem == kSubsystemWindowsConsole) return "is a console program, not the setup program";
  if (subsystem != kSubsystemWindowsGui) return "is not a windowed Windows program";
  return "";
}

std::string Head(const std::string& path) {
  std::string head(kHeadSize, '\0');
  FileStream file(path, FileMode::kOpenRead);
  head.resize(static_cast<size_t>(file.Read(&head[0], static_cast<int32_t>(kHeadSize))));
  return head;
}

}  // namespace

std::string SetupProgramProblem(const std::string& path) { return HeadProblem(Head(path)); }

bool IsX86Program(const std::string& path) {
  const std::string head = Head(path);
  if (!HeadProblem(head).empty()) return false;
  return Little(head, Little(head, 0x3c, 4) + kMachineAt, 2) == kMachineI386;
}

bool AsksForAdministrator(const std::string& path) {
  FileStream file(path, FileMode::kOpenRead);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  if (!bytes.empty()) file.ReadBuffer(&bytes[0], static_cast<int32_t>(bytes.size()));
  return bytes.find("level=\"requireAdministrator\"") != std::string::npos;
}
