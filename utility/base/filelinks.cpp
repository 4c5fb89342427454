/*
 * Decides from the attributes whether a path is a link, unless a probe set by
 * SetLinkProbeForTesting answers instead, and removes a link with the call that matches its kind.
 */
#include "filelinks.h"

namespace {
LinkProbe g_probe = nullptr;
}  // namespace

bool IsLinkEntry(const wchar_t* path, DWORD attributes) {
  // A path without attributes is never a link, even to the probe.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (g_probe != nullptr) return g_probe(path);
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsLinkPath(const wchar_t* path) { return IsLinkEntry(path, GetFileAttributesW(path)); }

bool RemoveLink(const wchar_t* path, DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path) != FALSE
                                                 : DeleteFileW(path) != FALSE;
}

void SetLinkProbeForTesting(LinkProbe probe) { g_probe = probe; }
