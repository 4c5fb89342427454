// What identifies the product across its installer, its uninstaller and their runs, read from
// the configuration globals: the name of its single-instance object (under which an
// installation's journal is found too) and its entry in the list of installed programs.
#pragma once
#include <string>

// Default name of the single-instance object; the application number is appended.
extern const wchar_t kDefaultInstanceName[];

// global_install_mutex_guid when it is set; otherwise the default name, followed by
// global_app_id in decimal when that is not 0.
std::wstring ProductInstanceName();

// The uninstall entries' key below HKLM or HKCU, with a trailing backslash.
extern const wchar_t kUninstallEntries[];

// An installation of the product as its entry in the list of installed programs names it.
struct InstalledProduct {
  std::wstring root;       // "HKLM" or "HKCU"
  std::wstring location;   // InstallLocation
  std::wstring version;    // DisplayVersion
  std::wstring integrity;  // the hashes of the files its uninstaller trusts (QLMSetupIntegrity)
};

// The entry named `id` (global_product_id) in HKLM, else in HKCU (the process's registry
// view); false when there is none.
bool FindInstalledProduct(const std::wstring& id, InstalledProduct& product);

// Compares dotted version numbers part by part as numbers ("1.10" is newer than "1.9", "1.0"
// equals "1.0.0"); a part's text after its digits compares as text, and a part without such
// text is the newer ("1.0" is newer than "1.0-beta"). Negative, zero or positive.
int CompareVersions(const std::wstring& a, const std::wstring& b);
