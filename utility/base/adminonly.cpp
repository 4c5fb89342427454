#include "adminonly.h"

#include <aclapi.h>

namespace {

AdminOnlyProbe g_probe = nullptr;

constexpr ACCESS_MASK kWriting = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                 FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                 WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED;

bool IsSid(PSID sid, WELL_KNOWN_SID_TYPE type) {
  BYTE known[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof(known);
  return CreateWellKnownSid(type, nullptr, known, &size) && EqualSid(sid, known);
}

// NT SERVICE\TrustedInstaller: S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464.
bool IsTrustedInstaller(PSID sid) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID installer = nullptr;
  if (!AllocateAndInitializeSid(&nt, 6, 80, 956008885, 3418522649u, 1831038044, 1853292631,
                                2271478464u, 0, 0, &installer)) {
    return false;
  }
  const bool same = EqualSid(sid, installer) != FALSE;
  FreeSid(installer);
  return same;
}

bool IsAdministrative(PSID sid) {
  return IsSid(sid, WinLocalSystemSid) || IsSid(sid, WinBuiltinAdministratorsSid) ||
         IsTrustedInstaller(sid);
}

}  // namespace

const wchar_t kAdministratorsOnlyAccess[] =
    L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

bool IsWritableOnlyByAdministrators(HANDLE item) {
  if (g_probe != nullptr) return g_probe(item);
  PSID owner = nullptr;
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(item, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                      &owner, nullptr, &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // The owner may always rewrite the access list; no list at all lets everybody in.
  bool onlyAdministrators = owner != nullptr && IsAdministrative(owner) && acl != nullptr;
  for (DWORD i = 0; onlyAdministrators && i < acl->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    if (!GetAce(acl, i, reinterpret_cast<void**>(&header))) {
      onlyAdministrators = false;
      break;
    }
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
      continue;
    }
    auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
    if ((allowed->Mask & kWriting) && !IsAdministrative(&allowed->SidStart)) {
      onlyAdministrators = false;
    }
  }
  LocalFree(descriptor);
  return onlyAdministrators;
}

void SetAdminOnlyProbeForTesting(AdminOnlyProbe probe) { g_probe = probe; }
