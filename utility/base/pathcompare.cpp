/*
 * Normalises paths and compares them. NormalisedPath expands a path to its full form, then its
 * long form where one exists, and strips trailing separators. SamePath and IsSameOrInside compare
 * the normalised forms ordinally, ignoring case. A path that cannot be normalised never matches
 * anything.
 */
#include "pathcompare.h"

#include <windows.h>

namespace {

bool EqualIgnoringCase(const wchar_t* a, int aLength, const wchar_t* b, int bLength) {
  // A length of -1 means the string ends at its null character. The comparison is ordinal, so it
  // is independent of locale.
  return CompareStringOrdinal(a, aLength, b, bLength, TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring NormalisedPath(const std::wstring& path) {
  wchar_t full[MAX_PATH] = {};
  const DWORD units = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  // A return value of MAX_PATH or more is the size that would have been needed. Such a long path
  // yields an empty result rather than a truncated one.
  if (units == 0 || units >= MAX_PATH) return std::wstring();
  std::wstring result = full;
  wchar_t longForm[MAX_PATH] = {};
  const DWORD longUnits = GetLongPathNameW(full, longForm, MAX_PATH);
  // When the long form cannot be had, for example for a path that does not exist, the full form
  // stands.
  if (longUnits != 0 && longUnits < MAX_PATH) result = longForm;
  // "C:\Apps\" and "C:\Apps" are one folder; a drive root keeps its backslash.
  while (result.size() > 3 && (result.back() == L'\\' || result.back() == L'/')) result.pop_back();
  return result;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  const std::wstring first = NormalisedPath(a);
  const std::wstring second = NormalisedPath(b);
  // An empty result on either side counts as different, even when both are empty.
  return !first.empty() && !second.empty() &&
         EqualIgnoringCase(first.c_str(), -1, second.c_str(), -1);
}

bool IsSameOrInside(const std::wstring& path, const std::wstring& folder) {
  const std::wstring inner = NormalisedPath(path);
  std::wstring outer = NormalisedPath(folder);
  if (inner.empty() || outer.empty()) return false;
  if (EqualIgnoringCase(inner.c_str(), -1, outer.c_str(), -1)) return true;
  // The separator keeps siblings with a common prefix apart. "C:\Apps2\x.exe" does not start with
  // "C:\Apps\", so it is not inside "C:\Apps". A root such as "C:\" already ends with one.
  if (outer.back() != L'\\') outer += L'\\';
  // Only the first outer.size() characters of inner are compared, and inner must be longer, so it
  // names something below the folder.
  return inner.size() > outer.size() &&
         EqualIgnoringCase(inner.c_str(), static_cast<int>(outer.size()), outer.c_str(),
                           static_cast<int>(outer.size()));
}
