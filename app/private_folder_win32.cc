#include "app/private_folder_win32.h"
#include "app/temp_folder_win32.h"

#include <windows.h>
// windows.h first: these need its types.
#include <ntsecapi.h>

#include <vector>

#include "platform/errors.h"
#include "platform/win32/scoped_win.h"
#include "sys/path_utils.h"

namespace {

constexpr char kProtectError[] = "Unable to protect a folder for the setup files";
constexpr int kAttempts = 100;

// The current user's SID, copied out of the process token.
std::vector<BYTE> CurrentUserSid() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) Throw<Exception>(kProtectError);
  ScopedHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
    Throw<Exception>(kProtectError);
  }
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  std::vector<BYTE> copy(GetLengthSid(sid));
  if (!CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid)) Throw<Exception>(kProtectError);
  return copy;
}

std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) Throw<Exception>(kProtectError);
  sid.resize(size);
  return sid;
}

// A protected access list granting full access to the three SIDs, passed
// on to everything created inside. Owns its memory.
class PrivateAcl {
 public:
  PrivateAcl()
      : sids_{CurrentUserSid(), WellKnownSid(WinLocalSystemSid),
              WellKnownSid(WinBuiltinAdministratorsSid)} {
    DWORD size = sizeof(ACL);
    for (const std::vector<BYTE>& sid : sids_) {
      size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + static_cast<DWORD>(sid.size());
    }
    acl_.resize(size);
    PACL acl = reinterpret_cast<PACL>(acl_.data());
    if (!InitializeAcl(acl, size, ACL_REVISION)) Throw<Exception>(kProtectError);
    for (std::vector<BYTE>& sid : sids_) {
      if (!AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                 FILE_ALL_ACCESS, sid.data())) {
        Throw<Exception>(kProtectError);
      }
    }
    if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
        // Protected: the temporary folder's own entries are not inherited.
        !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
      Throw<Exception>(kProtectError);
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  PrivateAcl(const PrivateAcl&) = delete;
  PrivateAcl& operator=(const PrivateAcl&) = delete;

  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  std::vector<BYTE> sids_[3];
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

std::string RandomName() {
  unsigned char bytes[8];
  // RtlGenRandom: the system's random source, in advapi32 already linked.
  if (!RtlGenRandom(bytes, sizeof bytes)) Throw<Exception>("Unable to find a random folder name");
  static const char kHex[] = "0123456789abcdef";
  std::string name = "setup-";
  for (unsigned char b : bytes) {
    name += kHex[b >> 4];
    name += kHex[b & 15];
  }
  return name;
}

}  // namespace

std::string MakePrivateFolder() {
  // A user's folder name outside the code page would turn into '?' through
  // GetTempPathA, a folder no one can create.
  const std::string temp = AnsiTempFolder();
  PrivateAcl acl;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string folder = JoinPath(temp, RandomName());
    // Created with the list, so that it is never open to others.
    if (CreateDirectoryA(folder.c_str(), acl.attributes())) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  Throw<Exception>("Unable to create directory in " + temp);
}
