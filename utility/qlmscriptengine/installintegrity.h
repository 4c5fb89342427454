// The integrity of what an elevated uninstall uses. When an installation that registered its
// product in HKLM completes, the hashes of the files its uninstaller runs and obeys (the
// install record, the configuration and uninstall chunks, the uninstaller itself) go into the
// product's uninstall entry as QLMSetupIntegrity, which only administrators can write:
// "<file name>:<sha256>|<file name>:<sha256>|...". An elevated uninstaller then uses such a
// file only when its hash is the one kept there, or, with no entry for its folder, when only
// administrators can have written the file.
#pragma once
#include <windows.h>

#include <string>

extern const wchar_t kIntegrityValueName[];  // "QLMSetupIntegrity"

// The integrity text of the HKLM uninstall entry whose InstallLocation is `folder`; empty when
// no entry names the folder (or none carries one).
std::wstring FindIntegrityForFolder(const std::wstring& folder);

// The hash that `integrity` keeps for `fileName` (compared without regard to case); empty when
// it keeps none.
std::wstring IntegrityHash(const std::wstring& integrity, const std::wstring& fileName);

enum class InstallFileRead {
  kRead,       // read, and trusted
  kMissing,    // there is no such file
  kUntrusted,  // read, but an elevated process must not use it
  kFailed,     // the folder is a link, or the file cannot be read
};

// Reads the file `name` of the installation folder `folder` (at most `maxSize` bytes), the
// folder and the file reached by handle without following a link, and checks it as
// IsTrustedInstallFile does on the same handle. `reason` says why it is not kRead.
InstallFileRead ReadInstallFile(const std::wstring& folder, const std::wstring& name,
                                size_t maxSize, std::string& bytes, std::wstring& reason);

// Whether an elevated process may use the file `fileName` of the installation folder `folder`
// with the content `bytes`, read from the open handle `file`. Always true for a process
// without administrator rights, and for a file that the running installation wrote.
bool IsTrustedInstallFile(const std::wstring& folder, const std::wstring& fileName,
                          const std::string& bytes, HANDLE file);
