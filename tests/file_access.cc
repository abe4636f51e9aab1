#include "file_access.h"

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/native_path.h"
#endif

#include "platform/env.h"

#ifdef _WIN32

bool MakeFolderLink(const std::string& target, const std::string& link) {
  const DWORD flags = SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2;  // unprivileged creation
  return CreateSymbolicLinkA(link.c_str(), target.c_str(), flags) && Env::Default().IsLink(link);
}

bool LetEveryoneWrite(const std::string& path) {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
    return false;
  }
  EXPLICIT_ACCESSA access = {};
  access.grfAccessPermissions = GENERIC_ALL;
  access.grfAccessMode = GRANT_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  access.Trustee.ptstrName = static_cast<LPSTR>(everyone);
  PACL acl = nullptr;
  bool done = SetEntriesInAclA(1, &access, nullptr, &acl) == ERROR_SUCCESS &&
              SetNamedSecurityInfoA(const_cast<char*>(path.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                                    nullptr) == ERROR_SUCCESS;
  LocalFree(acl);
  FreeSid(everyone);
  return done;
}

#else

bool MakeFolderLink(const std::string& target, const std::string& link) {
  return ::symlink(NativePath(target).c_str(), NativePath(link).c_str()) == 0;
}

bool LetEveryoneWrite(const std::string& path) { return ::chmod(NativePath(path).c_str(), 0777) == 0; }

#endif
