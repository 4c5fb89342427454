/*
 * Places a run's journal in a new private folder and records that folder under the product's name
 * in the registry, so that a later run can find journals left behind. Elevation picks the folder's
 * base and the registry root together. JournalPointers lists every product-to-folder pair below
 * one root.
 */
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
  // Ensures one backslash between the base and the folder-name prefix, which carries the process
  // id.
  if (parent.empty() || parent.back() != L'\\') parent += L'\\';
  return CreatePrivateFolder(
      parent, L"QLMRollback-" + std::to_wstring(GetCurrentProcessId()) + L"-", folder);
}

bool WriteJournalPointer(HKEY root, const std::wstring& product, const std::wstring& folder) {
  RegistryValueState value;
  value.exists = true;
  value.type = REG_SZ;
  const auto* bytes = reinterpret_cast<const BYTE*>(folder.c_str());
  // The terminating null is stored too: "C:\X" has 4 characters and is written as 10 bytes.
  value.data.assign(bytes, bytes + (folder.size() + 1) * sizeof(wchar_t));
  return RestoreValueState(root, kPointerKey, product, value);
}

std::wstring ReadJournalPointer(HKEY root, const std::wstring& product) {
  wchar_t folder[MAX_PATH] = {};
  // One wchar_t less than the buffer, so the zeroed last element always ends the string; a missing
  // or longer value returns empty.
  DWORD size = sizeof(folder) - sizeof(wchar_t);
  if (RegGetValueW(root, kPointerKey, product.c_str(), RRF_RT_REG_SZ, nullptr, folder, &size) !=
      ERROR_SUCCESS) {
    return std::wstring();
  }
  return folder;
}

void DeleteJournalPointer(HKEY root, const std::wstring& product) {
  // A default-constructed state is handed to RestoreValueState for the product's value.
  RestoreValueState(root, kPointerKey, product, RegistryValueState());
  // No empty keys of ours stay behind.
  if (DeleteKeyIfEmpty(root, kPointerKey)) DeleteKeyIfEmpty(root, kProgramKey);
}

std::vector<std::pair<std::wstring, std::wstring>> JournalPointers(HKEY root) {
  std::vector<std::pair<std::wstring, std::wstring>> pointers;
  RegistryKey key;
  if (OpenRegistryKey(root, kPointerKey, KEY_READ, key) != ERROR_SUCCESS) return pointers;
  // 16384 units hold the longest registry value name plus its null.
  std::vector<wchar_t> name(16384);
  for (DWORD i = 0;; ++i) {
    // Reset on every turn, since RegEnumValueW overwrites it with the name's length.
    DWORD units = static_cast<DWORD>(name.size());
    if (RegEnumValueW(key.Get(), i, name.data(), &units, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    const std::wstring product(name.data(), units);
    const std::wstring folder = ReadJournalPointer(root, product);
    // Pointers whose folder cannot be read come back empty and are left out.
    if (!folder.empty()) pointers.emplace_back(product, folder);
  }
  return pointers;
}
