/*
 * Walks and edits the registry through one current key, which starts at the chosen root and which
 * reads, writes and deletes all work on. Opening a key resolves its name below the current one and
 * then replaces it, so successive opens go deeper. Once the current key is closed or an open fails
 * there is none, and the object does not return to its root. From then on writes throw, while the
 * other calls return false.
 */
#include <windows.h>

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/win32/scoped_win.h"

struct Registry::Impl {
  HKEY root;
  REGSAM access;
  bool may_create;
  // The current key: the root itself (never closed), a key held in opened,
  // or none.
  HKEY current = nullptr;
  // Owns what current points to unless that is the root, so the two must change together.
  ScopedRegKey opened;
};

Registry::Registry(RegistryRoot root, RegistryAccess access) : impl_(new Impl) {
  impl_->root = root == RegistryRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  // Anything but kRead asks for full access, so opening a key fails where the user has no such
  // rights; only kAll may also create keys.
  impl_->access = access == RegistryAccess::kRead ? KEY_READ : KEY_ALL_ACCESS;
  impl_->may_create = access == RegistryAccess::kAll;
  impl_->current = impl_->root;
}

Registry::~Registry() = default;

void Registry::CloseKey() {
  impl_->opened.reset();
  impl_->current = nullptr;
}

bool Registry::OpenKey(const std::string& name, bool create) {
  HKEY parent = impl_->current;
  if (!parent) return false;
  HKEY opened = nullptr;
  LONG status;
  if (create && impl_->may_create) {
    status = RegCreateKeyExA(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             impl_->access, nullptr, &opened, nullptr);
  } else {
    status = RegOpenKeyExA(parent, name.c_str(), 0, impl_->access, &opened);
  }
  // Closed only after the open, because parent may be the very key held in opened. This runs on
  // failure too, leaving no current key.
  CloseKey();
  if (status != ERROR_SUCCESS) return false;
  impl_->opened.reset(opened);
  impl_->current = opened;
  return true;
}

void Registry::WriteString(const std::string& name, const std::string& value) {
  // Stays in place when there is no current key, so that case throws like a failed write.
  LONG status = ERROR_INVALID_HANDLE;
  if (impl_->current) {
    status = RegSetValueExA(impl_->current, name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
  }
  if (status != ERROR_SUCCESS) Throw<ERegistryException>("Failed to set data for '" + name + "'");
}

void Registry::WriteInteger(const std::string& name, uint32_t value) {
  LONG status = ERROR_INVALID_HANDLE;
  if (impl_->current) {
    const DWORD data = value;
    status = RegSetValueExA(impl_->current, name.c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&data), sizeof(data));
  }
  if (status != ERROR_SUCCESS) Throw<ERegistryException>("Failed to set data for '" + name + "'");
}

bool Registry::ReadValue(const std::string& name, RegistryValue* value) {
  if (!impl_->current) return false;
  DWORD type = 0, size = 0;
  // The first query only asks for type and size. If the value grows before the second, that one
  // fails and the result is false.
  if (RegQueryValueExA(impl_->current, name.c_str(), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  std::string data(size, '\0');
  if (size > 0 &&
      RegQueryValueExA(impl_->current, name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(&data[0]), &size) != ERROR_SUCCESS) {
    return false;
  }
  // The value may have shrunk between the queries. A string's stored terminator stays in data, and
  // a kDword holds its raw bytes, not text.
  data.resize(size);
  value->kind = type == REG_SZ          ? RegistryValueKind::kString
                : type == REG_EXPAND_SZ ? RegistryValueKind::kExpandString
                : type == REG_DWORD     ? RegistryValueKind::kDword
                                        : RegistryValueKind::kOther;
  value->data = data;
  value->type = type;
  return true;
}

bool Registry::ListValues(std::vector<std::string>* names) {
  names->clear();
  if (!impl_->current) return false;
  DWORD longest = 0;
  if (RegQueryInfoKeyA(impl_->current, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, &longest, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The reported longest name leaves out the terminator: a longest of 5 needs a buffer of 6.
  std::string name(longest + 1, '\0');
  for (DWORD index = 0;; ++index) {
    // Set anew each round, because the call replaces the buffer size with the length of the name
    // it found.
    DWORD length = static_cast<DWORD>(name.size());
    LONG status = RegEnumValueA(impl_->current, index, &name[0], &length, nullptr, nullptr,
                                nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return true;
    // Names found before the failure stay in the list.
    if (status != ERROR_SUCCESS) return false;
    names->push_back(name.substr(0, length));
  }
}

void Registry::WriteValue(const std::string& name, const RegistryValue& value) {
  LONG status = ERROR_INVALID_HANDLE;
  if (impl_->current) {
    // Stores type and bytes as ReadValue returns them, so a value can be put back unchanged; no
    // terminator is added here.
    status = RegSetValueExA(impl_->current, name.c_str(), 0, value.type,
                            reinterpret_cast<const BYTE*>(value.data.data()),
                            static_cast<DWORD>(value.data.size()));
  }
  if (status != ERROR_SUCCESS) Throw<ERegistryException>("Failed to set data for '" + name + "'");
}

bool Registry::DeleteValue(const std::string& name) {
  return impl_->current && RegDeleteValueA(impl_->current, name.c_str()) == ERROR_SUCCESS;
}

bool Registry::DeleteKey(const std::string& name) {
  // An empty name would mean the current key itself, so it is refused.
  if (!impl_->current || name.empty()) return false;
  // RegDeleteTreeA removes the key's subkeys and values; the key itself
  // goes with RegDeleteKeyA afterwards.
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  using DeleteTree = LONG(WINAPI*)(HKEY, LPCSTR);
  // Looked up at run time, so that a system without this function can still run the program.
  auto delete_tree =
      advapi ? reinterpret_cast<DeleteTree>(
                   reinterpret_cast<void*>(GetProcAddress(advapi, "RegDeleteTreeA")))
             : nullptr;
  if (delete_tree) return delete_tree(impl_->current, name.c_str()) == ERROR_SUCCESS;
  // This fallback fails for a key that still has subkeys.
  return RegDeleteKeyA(impl_->current, name.c_str()) == ERROR_SUCCESS;
}
