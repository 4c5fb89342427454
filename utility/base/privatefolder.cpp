#include "privatefolder.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

#include "scopeguard.h"

namespace {

// The string form of the SID that the process's token makes the owner of new objects: the
// user, or the Administrators group when the process runs elevated.
std::wstring TokenOwnerSid() {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return std::wstring();
  UniqueHandle token(rawToken);
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenOwner, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || !GetTokenInformation(token.Get(), TokenOwner, buffer.data(), size, &size)) {
    return std::wstring();
  }
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner, &text)) {
    return std::wstring();
  }
  auto freeText = MakeScopeGuard([text] { LocalFree(text); });
  return text;
}

}  // namespace

std::wstring PrivateFolderAccess(const std::wstring& ownerSid) {
  // P: protected, so nothing of the parent folder's list is inherited; OICI: the copy and
  // anything else created inside get the same list.
  return L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + ownerSid + L")";
}

bool CreatePrivateFolder(const std::wstring& parent, const std::wstring& prefix,
                         std::wstring& folder) {
  const std::wstring owner = TokenOwnerSid();
  if (owner.empty()) return false;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          PrivateFolderAccess(owner).c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return false;
  }
  auto freeDescriptor = MakeScopeGuard([descriptor] { LocalFree(descriptor); });
  SECURITY_ATTRIBUTES security = {sizeof(security), descriptor, FALSE};

  if (parent.empty()) return false;
  const std::wstring base = parent + prefix;
  for (DWORD attempt = GetTickCount(), last = attempt + 100; attempt != last; ++attempt) {
    folder = base + std::to_wstring(attempt);
    if (CreateDirectoryW(folder.c_str(), &security)) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}
