// Junctions and symbolic links (reparse points) in the decisions of the file-system code:
// deletion removes a link itself instead of emptying its target, and extraction never
// creates or writes anything through one.
#pragma once
#include <windows.h>

// True when `attributes`, as the file system reported them for `path`, mark a link.
bool IsLinkEntry(const wchar_t* path, DWORD attributes);
// True when `path` exists and is a link.
bool IsLinkPath(const wchar_t* path);
// Removes the link itself, never what it points to: a folder link with RemoveDirectoryW, a
// file link with DeleteFileW. `attributes` are the link's as the file system reported them.
bool RemoveLink(const wchar_t* path, DWORD attributes);

// Wine cannot create junctions or symbolic links, so tests name the paths that stand in for
// links; a null probe restores the file system's own answer.
using LinkProbe = bool (*)(const wchar_t* path);
void SetLinkProbeForTesting(LinkProbe probe);
