// Comparing paths as the file system does: in full, in their long form, ignoring case.
#pragma once
#include <string>

// The full, long form of `path` (the long form only where the path exists); empty when it
// cannot be formed.
std::wstring NormalisedPath(const std::wstring& path);
// True when both paths name the same file or folder.
bool SamePath(const std::wstring& a, const std::wstring& b);
// True when `path` is `folder` or lies anywhere below it.
bool IsSameOrInside(const std::wstring& path, const std::wstring& folder);
