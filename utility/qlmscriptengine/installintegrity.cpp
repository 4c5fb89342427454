/*
 * Decides whether an elevated process may use a file from an installation folder. ReadInstallFile
 * opens the folder and then the file by handle, refuses a folder behind a link, reads at most
 * maxSize bytes, and passes the bytes and the handle to IsTrustedInstallFile. That check passes
 * when the process is not elevated or when InstallJournal says this run wrote the file. Otherwise
 * it finds the HKLM uninstall entry whose InstallLocation is the folder and compares the file's
 * SHA-256 with the hash stored there for its name. When no entry names the folder, the file passes
 * only if IsWritableOnlyByAdministrators accepts its handle.
 */
#include "installintegrity.h"

#include <cwctype>
#include <vector>

#include "adminonly.h"
#include "anchoredfolder.h"
#include "debugoutput.h"
#include "elevation.h"
#include "installjournal.h"
#include "pathcompare.h"
#include "productidentity.h"
#include "registrystate.h"
#include "sha256.h"

const wchar_t kIntegrityValueName[] = L"QLMSetupIntegrity";

namespace {

std::wstring StringValue(HKEY key, const wchar_t* name) {
  DWORD size = 0;
  // The reported size counts the terminator, so anything under one wchar_t is an absent or empty
  // value.
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size < sizeof(wchar_t)) {
    return std::wstring();
  }
  // One extra zeroed unit keeps the buffer terminated. A value that grew between the two reads
  // makes the second read fail, which returns empty.
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) !=
      ERROR_SUCCESS) {
    return std::wstring();
  }
  return text.data();
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  // Lengths of -1 mean terminated strings, and TRUE ignores case, so "Setup.exe" equals
  // "setup.exe".
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring FindIntegrityForFolder(const std::wstring& folder) {
  RegistryKey entries;
  const std::wstring base(kUninstallEntries, wcslen(kUninstallEntries) - 1);
  if (OpenRegistryKey(HKEY_LOCAL_MACHINE, base, KEY_READ, entries) != ERROR_SUCCESS) {
    return std::wstring();
  }
  std::wstring found;
  wchar_t name[256];
  // The loop ends at the first match or when enumeration fails, which includes running out of
  // subkeys. An entry that cannot be opened is skipped.
  for (DWORD i = 0; found.empty(); ++i) {
    DWORD units = 256;
    if (RegEnumKeyExW(entries.Get(), i, name, &units, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    RegistryKey entry;
    if (OpenRegistryKey(entries.Get(), name, KEY_READ, entry) != ERROR_SUCCESS) continue;
    const std::wstring integrity = StringValue(entry.Get(), kIntegrityValueName);
    if (!integrity.empty() && SamePath(StringValue(entry.Get(), L"InstallLocation"), folder)) {
      found = integrity;
    }
  }
  return found;
}

std::wstring IntegrityHash(const std::wstring& integrity, const std::wstring& fileName) {
  size_t start = 0;
  while (start < integrity.size()) {
    size_t end = integrity.find(L'|', start);
    if (end == std::wstring::npos) end = integrity.size();
    const std::wstring item = integrity.substr(start, end - start);
    // Example: for "a.exe:h1|b.cfg:h2" and fileName "b.cfg", the item "a.exe:h1" does not match,
    // start moves past the '|', and "h2" is returned.
    const size_t colon = item.rfind(L':');
    if (colon != std::wstring::npos && SameText(item.substr(0, colon), fileName)) {
      return item.substr(colon + 1);
    }
    start = end + 1;
  }
  return std::wstring();
}

bool IsTrustedInstallFile(const std::wstring& folder, const std::wstring& fileName,
                          const std::string& bytes, HANDLE file) {
  // What the running installation wrote itself needs nobody to vouch for it.
  if (!ProcessIsElevated() || InstallJournal::Instance().WroteFile(folder + L"\\" + fileName)) {
    return true;
  }
  const std::wstring integrity = FindIntegrityForFolder(folder);
  if (!integrity.empty()) {
    const std::wstring expected = IntegrityHash(integrity, fileName);
    // Once an entry exists, a name missing from its list gives an empty expected value and is
    // refused. The comparison is case-sensitive.
    const bool same = !expected.empty() && expected == Sha256Hex(bytes.data(), bytes.size());
    if (!same)
      DebugLine(L"%s\\%s is not the file its installation wrote\r\n", folder.c_str(),
                fileName.c_str());
    return same;
  }
  const bool adminOnly = IsWritableOnlyByAdministrators(file);
  if (!adminOnly) {
    DebugLine(L"%s\\%s could have been written by a user without administrator rights\r\n",
              folder.c_str(), fileName.c_str());
  }
  return adminOnly;
}

InstallFileRead ReadInstallFile(const std::wstring& folder, const std::wstring& name,
                                size_t maxSize, std::string& bytes, std::wstring& reason) {
  const std::wstring path = folder + L"\\" + name;
  AnchoredFolder anchor;
  const AnchorResult opened = anchor.Open(folder);
  if (opened.status == AnchorStatus::kBehindLink) {
    reason = L"the installation folder " + folder + L" is a link";
    return InstallFileRead::kFailed;
  }
  UniqueHandle file;
  // If the folder did not open, its own result is carried forward, so a missing folder reports
  // kMissing.
  const AnchorResult found =
      opened.Done() ? anchor.OpenFile(name, GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, &file)
                    : opened;
  if (found.status == AnchorStatus::kMissing) {
    reason = path + L" is missing";
    return InstallFileRead::kMissing;
  }
  LARGE_INTEGER size = {};
  DWORD read = 0;
  if (!found.Done() || !GetFileSizeEx(file.Get(), &size) ||
      static_cast<unsigned long long>(size.QuadPart) > maxSize) {
    reason = path + L" cannot be read";
    return InstallFileRead::kFailed;
  }
  bytes.resize(static_cast<size_t>(size.QuadPart));
  // An empty file skips ReadFile; a short read counts as failure.
  if (!bytes.empty() &&
      (!ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) ||
       read != bytes.size())) {
    reason = path + L" cannot be read";
    return InstallFileRead::kFailed;
  }
  // The trust check uses the handle and bytes just read, so the hash covers exactly what the
  // caller receives.
  if (!IsTrustedInstallFile(folder, name, bytes, file.Get())) {
    reason = path + L" could have been written by somebody else than the installation";
    return InstallFileRead::kUntrusted;
  }
  return InstallFileRead::kRead;
}
