// Registry values as the rollback journal keeps them: a value's type and bytes, or its absence.
// Keys are opened as the installation functions open them (the process's own registry view).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Owns an open registry key and closes it.
class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* Out() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Opens `key` below `root` (null gives ERROR_INVALID_HANDLE); the system's status.
LONG OpenRegistryKey(HKEY root, const std::wstring& key, REGSAM access, RegistryKey& opened);

// The predefined root of a root name ("HKLM", "HKCU", "HKCR", "HKU", "HKCC"); null for any
// other text. Names are compared exactly, as Lua_RegAdd takes them.
HKEY RegistryRoot(const std::wstring& name);

struct RegistryValueState {
  bool exists = false;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// Reads the value's present state; false when the key exists but cannot be read.
bool ReadValueState(HKEY root, const std::wstring& key, const std::wstring& name,
                    RegistryValueState& state);
// Puts the value back as `state` says: written (creating its key), or deleted.
bool RestoreValueState(HKEY root, const std::wstring& key, const std::wstring& name,
                       const RegistryValueState& state);

bool RegistryKeyExists(HKEY root, const std::wstring& key);
// True when the key exists and holds neither values nor subkeys.
bool RegistryKeyIsEmpty(HKEY root, const std::wstring& key);
// Deletes the key when it holds neither values nor subkeys; true when it is gone.
bool DeleteKeyIfEmpty(HKEY root, const std::wstring& key);

std::wstring HexText(const std::vector<BYTE>& bytes);
// False when the text is no even run of hexadecimal digits.
bool BytesOfHex(const std::wstring& text, std::vector<BYTE>& bytes);
