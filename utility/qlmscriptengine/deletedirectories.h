// Removal of folder trees behind the recursive deletion functions. Read-only files are cleared
// before deletion; what cannot be deleted stays, and the removal goes on with the rest. A
// junction or symbolic link, whether given or met below, is removed as the link itself: what it
// points to is never touched.
#pragma once
#include <functional>

// Told about each file that resists deletion: its full path and the system error code. The
// result is not used.
using DeleteErrorCallback = std::function<int(const wchar_t* path, unsigned long error)>;

// Removes `folder` with everything below it, ignoring files that cannot be deleted.
void DeleteDirectories(const wchar_t* folder);
// The same, calling `onError` (when set) for every file that cannot be deleted.
void DeleteDirectoriesEx(const wchar_t* folder, const DeleteErrorCallback& onError);
// Removes every link below `folder` (the links themselves), so that a deletion of the tree
// that follows cannot reach through one; false when a link could not be removed.
bool UnlinkLinksBelow(const wchar_t* folder);
