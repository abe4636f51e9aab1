#include "platform/win32/file_access_win32.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/win32/scoped_win.h"

namespace {

// The rights that let someone change a file, or what a folder holds.
constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD |
                                      DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                      GENERIC_ALL;

// The installer service of current Windows versions owns system files.
const char kTrustedInstaller[] =
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// One piece of the process token's information (TokenUser, TokenOwner).
std::vector<BYTE> TokenPart(TOKEN_INFORMATION_CLASS what) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  ScopedHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(token, what, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || !GetTokenInformation(token, what, buffer.data(), size, &size)) return {};
  return buffer;
}

std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

// The SIDs trusted to own and change what the current user replays: the
// user, the owner of its new objects, the system, the administrators and
// the installer service.
class TrustedSids {
 public:
  TrustedSids()
      : user_(TokenPart(TokenUser)),
        owner_(TokenPart(TokenOwner)),
        system_(WellKnownSid(WinLocalSystemSid)),
        admins_(WellKnownSid(WinBuiltinAdministratorsSid)) {
    PSID installer = nullptr;
    if (ConvertStringSidToSidA(kTrustedInstaller, &installer)) installer_.reset(installer);
  }

  // The user or the owner of its new objects.
  bool IsSelf(PSID sid) const {
    return (!user_.empty() && Equal(sid, reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid)) ||
           (!owner_.empty() &&
            Equal(sid, reinterpret_cast<const TOKEN_OWNER*>(owner_.data())->Owner));
  }

  bool IsTrusted(PSID sid) const {
    return IsSelf(sid) || Equal(sid, system_.empty() ? nullptr : PSID(system_.data())) ||
           Equal(sid, admins_.empty() ? nullptr : PSID(admins_.data())) ||
           Equal(sid, installer_.get());
  }

 private:
  static bool Equal(PSID a, PSID b) { return a && b && IsValidSid(b) && EqualSid(a, b); }

  std::vector<BYTE> user_, owner_, system_, admins_;
  ScopedLocalMemory installer_;
};

// Whether an entry of the access list lets someone untrusted change path.
// Entries that only pass down to children do not apply to path itself.
bool GrantsChangeToOther(const ACE_HEADER* header, const TrustedSids& trusted) {
  if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
    return false;
  }
  const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
  PSID sid = const_cast<DWORD*>(&ace->SidStart);
  return (ace->Mask & kChangeRights) != 0 && !trusted.IsTrusted(sid);
}

}  // namespace

bool IsPrivateToCurrentUser(const std::string& path) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT,
                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                            nullptr, &dacl, nullptr, &raw) != ERROR_SUCCESS) {
    return false;
  }
  ScopedLocalMemory descriptor(raw);
  const TrustedSids trusted;
  if (!owner || !trusted.IsSelf(owner) || !dacl) return false;
  for (WORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) return false;
    if (GrantsChangeToOther(static_cast<const ACE_HEADER*>(ace), trusted)) return false;
  }
  return true;
}
