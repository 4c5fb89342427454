/*
 * Builds a flat map from machine paths to fingerprints so that two moments can be compared.
 * TakeSnapshot walks the scope's folders, files and HKLM keys, and always adds the
 * Software\QLMInstaller key and any QLMRollback-* folders under the common application data folder
 * and C:. Pending restart renames are added when the scope asks for them. Folders and keys get
 * marker values, files a SHA-256 hex, and registry values their type and hex bytes; DifferencesTo
 * lists what one map lacks or holds differently.
 */
#include "machinesnapshot.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "sha256.h"
#include "stringconv.h"
#include "testsupport.h"

namespace {

// Recurses into subfolders. A folder that cannot be listed is left out entirely, marker included,
// so it looks the same as a folder that does not exist.
void AddFolder(const std::wstring& folder, MachineSnapshot& snapshot) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  snapshot.items[folder] = L"<folder>";
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      AddFolder(path, snapshot);
    } else {
      const std::string bytes = ReadFileBytes(path);
      snapshot.items[path] = Sha256Hex(bytes.data(), bytes.size());
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

void AddKey(HKEY root, const std::wstring& key, MachineSnapshot& snapshot) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return;
  // The marker is written before the values, so an empty key still shows up as present.
  snapshot.items[L"HKLM\\" + key] = L"<key>";
  std::vector<wchar_t> name(16384);
  std::vector<BYTE> data(1 << 16);
  // Loops until RegEnumValueW fails. Both length variables are reset each round because the call
  // overwrites them with the lengths it returned.
  for (DWORD i = 0;; ++i) {
    DWORD units = static_cast<DWORD>(name.size());
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (RegEnumValueW(opened, i, name.data(), &units, nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS) {
      break;
    }
    // For example, type 1 with the bytes 0x41 0x00 becomes "1:4100".
    std::wstring text = std::to_wstring(type) + L":";
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    for (DWORD b = 0; b < size; ++b) {
      text += kHex[data[b] >> 4];
      text += kHex[data[b] & 15];
    }
    snapshot.items[L"HKLM\\" + key + L"\\:" + std::wstring(name.data(), units)] = text;
  }
  // Subkey names are gathered first, and recursion waits until after RegCloseKey. That way this
  // key's handle is closed before its children are opened.
  std::vector<std::wstring> subkeys;
  for (DWORD i = 0;; ++i) {
    DWORD units = static_cast<DWORD>(name.size());
    if (RegEnumKeyExW(opened, i, name.data(), &units, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    subkeys.emplace_back(name.data(), units);
  }
  RegCloseKey(opened);
  for (const std::wstring& subkey : subkeys) AddKey(root, key + L"\\" + subkey, snapshot);
}

// The journal's private folders (QLMRollback-*) in a folder.
void AddJournalFolders(const std::wstring& folder, MachineSnapshot& snapshot) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\QLMRollback-*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    snapshot.items[folder + L"\\" + entry.cFileName] = L"<journal folder>";
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

}  // namespace

// Marks each path with "- " when only this snapshot has it, "~ " when the values differ, and "+ "
// when only `other` has it. The result is empty for equal snapshots.
std::string MachineSnapshot::DifferencesTo(const MachineSnapshot& other) const {
  std::string text;
  for (const auto& item : items) {
    auto found = other.items.find(item.first);
    if (found == other.items.end()) {
      text += "- " + WideToUtf8(item.first) + "\n";
    } else if (found->second != item.second) {
      text += "~ " + WideToUtf8(item.first) + "\n";
    }
  }
  for (const auto& item : other.items) {
    if (!items.count(item.first)) text += "+ " + WideToUtf8(item.first) + "\n";
  }
  return text;
}

MachineSnapshot TakeSnapshot(const SnapshotScope& scope) {
  MachineSnapshot snapshot;
  for (const std::wstring& folder : scope.folders) AddFolder(folder, snapshot);
  for (const std::wstring& file : scope.files) {
    if (!FileExists(file)) continue;
    const std::string bytes = ReadFileBytes(file);
    snapshot.items[file] =
        scope.shortcutPresenceOnly ? L"<present>" : Sha256Hex(bytes.data(), bytes.size());
  }
  for (const std::wstring& key : scope.machineKeys) AddKey(HKEY_LOCAL_MACHINE, key, snapshot);
  // No journal of an installation is left behind.
  AddKey(HKEY_LOCAL_MACHINE, L"Software\\QLMInstaller", snapshot);
  wchar_t programData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, programData);
  AddJournalFolders(programData, snapshot);
  AddJournalFolders(L"C:", snapshot);
  // Nor a deletion left for the next restart: pairs of a source ("\\??\\" and a path) and an
  // empty target.
  if (scope.restartDeletions) {
    std::vector<wchar_t> pending(1 << 16);
    DWORD size = static_cast<DWORD>(pending.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                     L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, pending.data(),
                     &size) == ERROR_SUCCESS) {
      std::vector<std::wstring> strings;
      const wchar_t* end = pending.data() + size / sizeof(wchar_t);
      // Splits the multi-string at each NUL. The i + 1 bound drops a trailing string that has no
      // partner, such as the list's closing empty string.
      for (const wchar_t* p = pending.data(); p < end; p += wcslen(p) + 1) strings.push_back(p);
      for (size_t i = 0; i + 1 < strings.size(); i += 2) {
        snapshot.items[L"pending:" + strings[i]] = strings[i + 1];
      }
    }
  }
  return snapshot;
}
