/*
 * Reads, writes and deletes single registry values and empty keys for the rollback journal, and
 * converts value bytes to and from hexadecimal text. Keys are opened through OpenRegistryKey into
 * a RegistryKey, which closes them when it goes out of scope; the key created in RestoreValueState
 * is closed by hand. A missing key or value counts as a state, absence, rather than as a failure,
 * so a value read as absent by ReadValueState is restored by RestoreValueState as a deletion.
 */
#include "registrystate.h"

namespace {

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

}  // namespace

LONG OpenRegistryKey(HKEY root, const std::wstring& key, REGSAM access, RegistryKey& opened) {
  // A null root is refused before the system call, so RegistryRoot's null for an unknown name
  // becomes an error status.
  return root ? RegOpenKeyExW(root, key.c_str(), 0, access, opened.Out()) : ERROR_INVALID_HANDLE;
}

HKEY RegistryRoot(const std::wstring& name) {
  struct RootName {
    const wchar_t* name;
    HKEY key;
  };
  static const RootName kRoots[] = {
      {L"HKCR", HKEY_CLASSES_ROOT}, {L"HKCU", HKEY_CURRENT_USER},   {L"HKLM", HKEY_LOCAL_MACHINE},
      {L"HKU", HKEY_USERS},         {L"HKCC", HKEY_CURRENT_CONFIG},
  };
  for (const RootName& root : kRoots) {
    // The comparison is exact and case-sensitive, so "hklm" gives null.
    if (name == root.name) return root.key;
  }
  return nullptr;
}

bool ReadValueState(HKEY root, const std::wstring& key, const std::wstring& name,
                    RegistryValueState& state) {
  state = RegistryValueState();
  RegistryKey opened;
  const LONG status = OpenRegistryKey(root, key, KEY_READ, opened);
  // A missing key means the value is absent, which is a valid state and not a failure.
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status != ERROR_SUCCESS) return false;
  DWORD size = 0;
  LONG query = RegQueryValueExW(opened.Get(), name.c_str(), nullptr, nullptr, nullptr, &size);
  // The value may grow between asking for its size and reading it: a few attempts.
  for (int attempt = 0; attempt < 4 && query != ERROR_FILE_NOT_FOUND; ++attempt) {
    if (query != ERROR_SUCCESS && query != ERROR_MORE_DATA) return false;
    // Each round reads with the latest size; on ERROR_MORE_DATA RegQueryValueExW stores the needed
    // size in read, which becomes the next size.
    state.data.resize(size);
    DWORD read = size;
    query = RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &state.type,
                             state.data.empty() ? nullptr : state.data.data(), &read);
    if (query == ERROR_SUCCESS) {
      // read can be smaller than the buffer, so the data is cut to the bytes actually written.
      state.data.resize(read);
      state.exists = true;
      return true;
    }
    size = read;
  }
  // Still short of space after four rounds, the read fails; a value deleted in the meantime counts
  // as absent.
  if (query != ERROR_FILE_NOT_FOUND) return false;
  // Clears the type and bytes left over from earlier rounds.
  state = RegistryValueState();
  return true;
}

bool RestoreValueState(HKEY root, const std::wstring& key, const std::wstring& name,
                       const RegistryValueState& state) {
  // An absent state means deleting the value; a missing key or a missing value both count as done.
  if (!state.exists) {
    RegistryKey opened;
    const LONG open = OpenRegistryKey(root, key, KEY_SET_VALUE, opened);
    if (open == ERROR_FILE_NOT_FOUND) return true;
    if (open != ERROR_SUCCESS) return false;
    const LONG status = RegDeleteValueW(opened.Get(), name.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  HKEY created = nullptr;
  // RegCreateKeyExW opens the key, or creates it along with any missing parent keys.
  if (root == nullptr ||
      RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &created, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG status = RegSetValueExW(created, name.c_str(), 0, state.type, state.data.data(),
                                     static_cast<DWORD>(state.data.size()));
  RegCloseKey(created);
  return status == ERROR_SUCCESS;
}

bool RegistryKeyExists(HKEY root, const std::wstring& key) {
  RegistryKey opened;
  return OpenRegistryKey(root, key, KEY_READ, opened) == ERROR_SUCCESS;
}

bool RegistryKeyIsEmpty(HKEY root, const std::wstring& key) {
  RegistryKey opened;
  if (OpenRegistryKey(root, key, KEY_READ, opened) != ERROR_SUCCESS) return false;
  DWORD subkeys = 0;
  DWORD values = 0;
  return RegQueryInfoKeyW(opened.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                          &values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
         subkeys == 0 && values == 0;
}

bool DeleteKeyIfEmpty(HKEY root, const std::wstring& key) {
  // A key that is already missing counts as deleted.
  if (!RegistryKeyExists(root, key)) return true;
  return RegistryKeyIsEmpty(root, key) && RegDeleteKeyW(root, key.c_str()) == ERROR_SUCCESS;
}

std::wstring HexText(const std::vector<BYTE>& bytes) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring text;
  text.reserve(bytes.size() * 2);
  for (BYTE byte : bytes) {
    // High nibble first, in upper case: byte 0x3A gives "3A".
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

bool BytesOfHex(const std::wstring& text, std::vector<BYTE>& bytes) {
  bytes.clear();
  // An odd length cannot pair into bytes; on any failure, bytes keeps whatever was decoded before
  // the bad digit.
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    // e.g. "3a" gives 3 * 16 + 10 = 58.
    bytes.push_back(static_cast<BYTE>(high * 16 + low));
  }
  return true;
}
