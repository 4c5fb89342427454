// The uninstaller's private folder under the temporary folder, where its copy runs from.
#pragma once
#include <string>

// The access list of a private folder in SDDL: full access for SYSTEM, the Administrators and
// `ownerSid` (the owner that the running process gives new objects), nothing for anyone else,
// nothing inherited from the temporary folder.
std::wstring PrivateFolderAccess(const std::wstring& ownerSid);

// Creates a new folder "QLMUninstall-<process>-<number>" in the temporary folder with the
// private access list, so that no other program, not even another unelevated one of the same
// user, can place a library beside the copy or exchange the copy before it starts. False (with
// the system's error) when none can be made.
bool CreatePrivateFolder(std::wstring& folder);
