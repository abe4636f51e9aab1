// The single-file start's folder, read back from the system: a fresh random
// name below the temporary folder, and an access list that lets in only
// the current user, SYSTEM and the Administrators, inheriting nothing.
#include "app/private_folder_win32.h"

#include <windows.h>
// windows.h first: these need its types.
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::string SidText(PSID sid) {
  LPSTR text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "?";
  std::string result = text;
  LocalFree(text);
  return result;
}

std::string CurrentUserSidText() {
  HANDLE token = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), size, &size));
  CloseHandle(token);
  return SidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

struct Acl {
  bool is_protected = false;
  std::set<std::string> allowed;  // SIDs with an allowing entry
  int entries = 0;
  int denied_or_other = 0;
  bool full_access = true;
};

Acl ReadAcl(const std::string& folder) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  Acl acl;
  EXPECT_EQ(GetNamedSecurityInfoA(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  if (descriptor == nullptr) return acl;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  acl.is_protected = (control & SE_DACL_PROTECTED) != 0;
  EXPECT_NE(dacl, nullptr) << "a folder without an access list is open to everyone";
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    ++acl.entries;
    auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      ++acl.denied_or_other;
      continue;
    }
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    acl.allowed.insert(SidText(&allowed->SidStart));
    const ACCESS_MASK full = FILE_ALL_ACCESS;
    if ((allowed->Mask & full) != full && (allowed->Mask & GENERIC_ALL) == 0) acl.full_access = false;
  }
  LocalFree(descriptor);
  return acl;
}

// Wine keeps no access list of its own for a file: it shows one made from
// the Unix permissions, which it sets from the list given (owner and
// SYSTEM, and everyone else only when the list lets them in).
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(PrivateFolder, OnlyTheUserSystemAndAdministratorsGetIn) {
  const std::set<std::string> expected = {CurrentUserSidText(), "S-1-5-18", "S-1-5-32-544"};
  const std::string folder = MakePrivateFolder();
  const Acl acl = ReadAcl(folder);
  EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));
  EXPECT_EQ(acl.denied_or_other, 0);
  EXPECT_TRUE(acl.full_access);
  if (UnderWine()) {
    EXPECT_EQ(acl.allowed.count(CurrentUserSidText()), 1u);
    for (const std::string& sid : acl.allowed) EXPECT_EQ(expected.count(sid), 1u) << sid << " may enter";
  } else {
    EXPECT_TRUE(acl.is_protected) << "entries of the temporary folder would be inherited";
    EXPECT_EQ(acl.allowed, expected);
    EXPECT_EQ(acl.entries, 3);
  }
}

// The same reading of a folder made with the default list, as the start
// made it before: someone else may enter, so the check above can fail.
TEST(PrivateFolder, ADefaultFolderLetsOthersIn) {
  char temp[MAX_PATH + 1];
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  const std::string folder = std::string(temp) + "setup-default-list";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const Acl acl = ReadAcl(folder);
  EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));
  const std::set<std::string> expected = {CurrentUserSidText(), "S-1-5-18", "S-1-5-32-544"};
  bool others = false;
  for (const std::string& sid : acl.allowed) others |= expected.count(sid) == 0;
  EXPECT_TRUE(others);
}

TEST(PrivateFolder, NamesAreFreshAndRandom) {
  char temp[MAX_PATH + 1];
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::string folder = MakePrivateFolder();
    EXPECT_EQ(folder.rfind(temp, 0), 0u) << folder;
    const std::string name = folder.substr(folder.find_last_of('\\') + 1);
    EXPECT_EQ(name.size(), 6u + 16u) << name;
    EXPECT_EQ(name.rfind("setup-", 0), 0u) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 6), std::string::npos) << name;
    names.insert(name);
    RemoveDirectoryA(folder.c_str());
  }
  EXPECT_EQ(names.size(), 20u);
}

}  // namespace
