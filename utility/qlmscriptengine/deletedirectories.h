// Removal of files and folder trees behind the deletion functions. Every item is reached by
// handle from its volume's root, one folder at a time (AnchoredFolder): a junction or symbolic
// link, whether given or met below, is removed as the link itself, and nothing behind a link
// on the way is touched, even when a folder is swapped for a link during the removal.
// Read-only files in a tree are cleared before deletion; what cannot be deleted stays, and the
// removal goes on with the rest.
#pragma once
#include <functional>

// Told about each file that resists deletion: its full path and the system error code. The
// result is not used.
using DeleteErrorCallback = std::function<int(const wchar_t* path, unsigned long error)>;

// Removes `folder` with everything below it, ignoring files that cannot be deleted.
void DeleteDirectories(const wchar_t* folder);
// The same, calling `onError` (when set) for every file that cannot be deleted.
void DeleteDirectoriesEx(const wchar_t* folder, const DeleteErrorCallback& onError);
// Deletes the file (or link) at `path`; a read-only file stays unless `clearReadOnly`.
// Returns 0, or the system error code of the failure.
unsigned long DeleteSingleFile(const wchar_t* path, bool clearReadOnly);
// Deletes the file, link or folder tree at `path`. Returns 0 when it is gone (or was missing),
// otherwise the system error code of the first failure.
unsigned long DeleteFileOrTree(const wchar_t* path);
