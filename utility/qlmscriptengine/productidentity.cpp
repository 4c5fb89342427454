/*
 * Finds the product's identity: the name of its single-instance object, taken from the script
 * engine's globals, and its installed entry in the registry's uninstall list. CompareVersions
 * orders version strings by walking both of them one dotted part at a time with ReadPart.
 */
#include "productidentity.h"

#include <windows.h>

#include <cwctype>

#include "qlmscriptengine.h"
#include "registrystate.h"

const wchar_t kDefaultInstanceName[] = L"Global\\{A043B702-166A-4FB8-9733-E2BC4713F36F}";
const wchar_t kUninstallEntries[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

namespace {

std::wstring StringValue(HKEY root, const std::wstring& key, const wchar_t* name) {
  DWORD size = 0;
  // The first call only learns the byte size and the second reads the value; an absent value, a
  // type other than REG_SZ or a failing read gives an empty string.
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
          ERROR_SUCCESS ||
      size < sizeof(wchar_t)) {
    return std::wstring();
  }
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, &text[0], &size) !=
      ERROR_SUCCESS) {
    return std::wstring();
  }
  // Cuts the text at its first null, which also drops the terminator counted in `size`.
  text.resize(wcslen(text.c_str()));
  return text;
}

// One part of a version: its leading number and the text after it.
struct VersionPart {
  unsigned long long number = 0;
  std::wstring rest;
};

VersionPart ReadPart(const std::wstring& text, size_t& position) {
  VersionPart part;
  // Example: in "10-beta.2" from position 0 the part is number 10 and rest "-beta", and position
  // ends after the dot, at "2".
  while (position < text.size() && std::iswdigit(text[position])) {
    part.number = part.number * 10 + static_cast<unsigned>(text[position] - L'0');
    ++position;
  }
  while (position < text.size() && text[position] != L'.') part.rest += text[position++];
  if (position < text.size()) ++position;  // the dot
  return part;
}

}  // namespace

std::wstring ProductInstanceName() {
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  const std::wstring configured = engine.GetGlobalString("global_install_mutex_guid");
  if (!configured.empty()) return configured;
  const int number = engine.GetGlobalInteger("global_app_id");
  // For example, with global_app_id set to 7 the name is the default name followed by "7".
  return number != 0 ? kDefaultInstanceName + std::to_wstring(number) : kDefaultInstanceName;
}

bool FindInstalledProduct(const std::wstring& id, InstalledProduct& product) {
  if (id.empty()) return false;
  const std::wstring key = kUninstallEntries + id;
  for (const auto& root :
       {std::make_pair(L"HKLM", HKEY_LOCAL_MACHINE), std::make_pair(L"HKCU", HKEY_CURRENT_USER)}) {
    // HKLM is tried before HKCU, so when both hold the entry the machine-wide one is returned;
    // values missing from that key come back as empty strings.
    if (!RegistryKeyExists(root.second, key)) continue;
    product.root = root.first;
    product.location = StringValue(root.second, key, L"InstallLocation");
    product.version = StringValue(root.second, key, L"DisplayVersion");
    product.integrity = StringValue(root.second, key, L"QLMSetupIntegrity");
    return true;
  }
  return false;
}

int CompareVersions(const std::wstring& a, const std::wstring& b) {
  size_t i = 0;
  size_t j = 0;
  // A string that is used up yields parts of 0 with no text, so the shorter one keeps being
  // compared as zeros. Example: "2.1a" against "2.1b" ties on 2, then on 1, and "a" sorts before
  // "b", giving -1.
  while (i < a.size() || j < b.size()) {
    const VersionPart left = ReadPart(a, i);
    const VersionPart right = ReadPart(b, j);
    if (left.number != right.number) return left.number < right.number ? -1 : 1;
    if (left.rest != right.rest) {
      if (left.rest.empty()) return 1;
      if (right.rest.empty()) return -1;
      return left.rest < right.rest ? -1 : 1;
    }
  }
  return 0;
}
