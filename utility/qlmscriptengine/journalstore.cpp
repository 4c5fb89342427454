#include "journalstore.h"

#include <shlobj.h>

#include "elevation.h"
#include "privatefolder.h"
#include "registrystate.h"

const wchar_t kJournalFileName[] = L"journal.txt";

namespace {

constexpr wchar_t kProgramKey[] = L"Software\\QLMInstaller";
constexpr wchar_t kPointerKey[] = L"Software\\QLMInstaller\\Rollback";

}  // namespace

bool CreateJournalFolder(std::wstring& folder, HKEY& pointerRoot) {
  const bool elevated = ProcessIsElevated();
  wchar_t base[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, elevated ? CSIDL_COMMON_APPDATA : CSIDL_LOCAL_APPDATA,
                              nullptr, SHGFP_TYPE_CURRENT, base))) {
    return false;
  }
  pointerRoot = elevated ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  std::wstring parent = base;
  if (parent.empty() || parent.back() != L'\\') parent += L'\\';
  return CreatePrivateFolder(parent,
                             L"QLMRollback-" + std::to_wstring(GetCurrentProcessId()) + L"-",
                             folder);
}

bool WriteJournalPointer(HKEY root, const std::wstring& product, const std::wstring& folder) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, kPointerKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG status =
      RegSetValueExW(key, product.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                     static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

std::wstring ReadJournalPointer(HKEY root, const std::wstring& product) {
  wchar_t folder[MAX_PATH] = {};
  DWORD size = sizeof(folder) - sizeof(wchar_t);
  if (RegGetValueW(root, kPointerKey, product.c_str(), RRF_RT_REG_SZ, nullptr, folder, &size) !=
      ERROR_SUCCESS) {
    return std::wstring();
  }
  return folder;
}

void DeleteJournalPointer(HKEY root, const std::wstring& product) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, kPointerKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, product.c_str());
  RegCloseKey(key);
  // No empty keys of ours stay behind.
  if (DeleteKeyIfEmpty(root, kPointerKey)) DeleteKeyIfEmpty(root, kProgramKey);
}
