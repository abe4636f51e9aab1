// Registry access in the manner of the class library's registry object: a
// root, a current key that OpenKey moves one level at a time (each name
// relative to the key opened before; the previous key is closed), and value
// reads and writes on the current key.
//
// On Windows this is the real registry (platform/win32). Elsewhere it is a
// fake (platform/fake): an in-memory tree shared by the process, so that
// code which keeps registry data can be tested natively.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class RegistryRoot { kCurrentUser, kLocalMachine };

// kRead opens keys for reading only and never creates one.
enum class RegistryAccess { kRead, kAll };

enum class RegistryValueKind { kString, kExpandString, kDword, kOther };

// The system's type number of a value (REG_SZ and so on).
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegDword = 4;

struct RegistryValue {
  RegistryValueKind kind = RegistryValueKind::kString;
  std::string data;  // raw bytes as stored (a DWORD: 4 bytes, little-endian)
  uint32_t type = kRegSz;  // the type as stored, for writing it back as it was
};

class Registry {
 public:
  Registry(RegistryRoot root, RegistryAccess access);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // Opens name beneath the current key (the root before the first call),
  // creating it when create is set and access allows. False when it cannot
  // be opened; the current key is then none, and later calls fail.
  bool OpenKey(const std::string& name, bool create);

  // Writes a REG_SZ value; raises ERegistryException
  // "Failed to set data for '<name>'" when it cannot.
  void WriteString(const std::string& name, const std::string& value);

  // Writes a REG_DWORD value; raises ERegistryException
  // "Failed to set data for '<name>'" when it cannot.
  void WriteInteger(const std::string& name, uint32_t value);

  // False when the value does not exist or the key is not open.
  bool ReadValue(const std::string& name, RegistryValue* value);

  // The names of every value of the current key, in the system's order.
  // False when the key is not open or cannot be listed.
  bool ListValues(std::vector<std::string>* names);

  // Writes value's data with its type, exactly as given; raises
  // ERegistryException "Failed to set data for '<name>'" when it cannot.
  void WriteValue(const std::string& name, const RegistryValue& value);

  // Deletes one value of the current key; false when it cannot.
  bool DeleteValue(const std::string& name);

  // Deletes the key name beneath the current key, with all it holds.
  bool DeleteKey(const std::string& name);

  void CloseKey();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
