// Private folders: made new, with an access list of their own, for what no other program may
// change while the installer or uninstaller uses it (the uninstaller's temporary copy, the
// backups and journal of an installation that may have to be undone).
#pragma once
#include <string>

// The access list of a private folder in SDDL: full access for SYSTEM, the Administrators and
// `ownerSid` (the owner that the running process gives new objects), nothing for anyone else,
// nothing inherited from the folder it is made in.
std::wstring PrivateFolderAccess(const std::wstring& ownerSid);

// Creates a new folder "<parent><prefix><number>" (`parent` ends with a backslash) with the
// private access list, so that no other program, not even another unelevated one of the same
// user, can place or exchange anything in it. The folder did not exist before: a folder that
// somebody made first is never taken. False (with the system's error) when none can be made.
bool CreatePrivateFolder(const std::wstring& parent, const std::wstring& prefix,
                         std::wstring& folder);
