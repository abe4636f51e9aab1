// A fake registry for builds without one: an in-memory tree per root,
// shared by the whole process and guarded by a lock, so that native tests
// can exercise code that keeps data in the registry. Nothing is persisted.
#include <map>
#include <mutex>

#include "platform/errors.h"
#include "platform/names.h"
#include "platform/registry.h"

namespace {

struct Key {
  std::map<std::string, std::unique_ptr<Key>> subkeys;  // by lower-cased name
  std::map<std::string, RegistryValue> values;          // by lower-cased name
  std::map<std::string, std::string> value_names;       // lower-cased -> as written
};

std::mutex& TreeLock() {
  static std::mutex lock;
  return lock;
}

Key* RootKey(RegistryRoot root) {
  static Key current_user, local_machine;
  return root == RegistryRoot::kCurrentUser ? &current_user : &local_machine;
}

}  // namespace

struct Registry::Impl {
  Key* current = nullptr;
  bool may_create = false;
};

Registry::Registry(RegistryRoot root, RegistryAccess access) : impl_(new Impl) {
  impl_->current = RootKey(root);
  impl_->may_create = access == RegistryAccess::kAll;
}

Registry::~Registry() = default;

void Registry::CloseKey() { impl_->current = nullptr; }

bool Registry::OpenKey(const std::string& name, bool create) {
  std::lock_guard<std::mutex> hold(TreeLock());
  Key* parent = impl_->current;
  impl_->current = nullptr;
  if (!parent || name.empty() || name.find('\\') != std::string::npos) return false;
  auto it = parent->subkeys.find(AsciiLower(name));
  if (it == parent->subkeys.end()) {
    if (!create || !impl_->may_create) return false;
    it = parent->subkeys.emplace(AsciiLower(name), std::make_unique<Key>()).first;
  }
  impl_->current = it->second.get();
  return true;
}

void Registry::WriteString(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> hold(TreeLock());
  if (!impl_->current || !impl_->may_create) {
    throw ERegistryException("Failed to set data for '" + name + "'");
  }
  impl_->current->values[AsciiLower(name)] = RegistryValue{RegistryValueKind::kString, value + '\0'};
  impl_->current->value_names.emplace(AsciiLower(name), name);
}

bool Registry::ListValues(std::vector<std::string>* names) {
  std::lock_guard<std::mutex> hold(TreeLock());
  names->clear();
  if (!impl_->current) return false;
  for (const auto& entry : impl_->current->values) {
    auto spelled = impl_->current->value_names.find(entry.first);
    names->push_back(spelled == impl_->current->value_names.end() ? entry.first
                                                                  : spelled->second);
  }
  return true;
}

void Registry::WriteValue(const std::string& name, const RegistryValue& value) {
  std::lock_guard<std::mutex> hold(TreeLock());
  if (!impl_->current || !impl_->may_create) {
    throw ERegistryException("Failed to set data for '" + name + "'");
  }
  RegistryValue stored = value;
  stored.kind = value.type == kRegSz      ? RegistryValueKind::kString
                : value.type == 2         ? RegistryValueKind::kExpandString
                : value.type == kRegDword ? RegistryValueKind::kDword
                                          : RegistryValueKind::kOther;
  impl_->current->values[AsciiLower(name)] = stored;
  impl_->current->value_names.emplace(AsciiLower(name), name);
}

bool Registry::DeleteValue(const std::string& name) {
  std::lock_guard<std::mutex> hold(TreeLock());
  if (!impl_->current || !impl_->may_create) return false;
  impl_->current->value_names.erase(AsciiLower(name));
  return impl_->current->values.erase(AsciiLower(name)) > 0;
}

void Registry::WriteInteger(const std::string& name, uint32_t value) {
  std::lock_guard<std::mutex> hold(TreeLock());
  if (!impl_->current || !impl_->may_create) {
    throw ERegistryException("Failed to set data for '" + name + "'");
  }
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  impl_->current->values[AsciiLower(name)] =
      RegistryValue{RegistryValueKind::kDword, bytes, kRegDword};
  impl_->current->value_names.emplace(AsciiLower(name), name);
}

bool Registry::ReadValue(const std::string& name, RegistryValue* value) {
  std::lock_guard<std::mutex> hold(TreeLock());
  if (!impl_->current) return false;
  auto it = impl_->current->values.find(AsciiLower(name));
  if (it == impl_->current->values.end()) return false;
  *value = it->second;
  return true;
}

bool Registry::DeleteKey(const std::string& name) {
  std::lock_guard<std::mutex> hold(TreeLock());
  if (!impl_->current || name.empty()) return false;
  return impl_->current->subkeys.erase(AsciiLower(name)) > 0;
}
