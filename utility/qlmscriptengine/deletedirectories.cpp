#include "deletedirectories.h"

#include <windows.h>

#include <string>
#include <vector>

#include "anchoredfolder.h"
#include "debugoutput.h"

namespace {

std::wstring FullPath(const wchar_t* path) {
  wchar_t buffer[MAX_PATH] = {};
  DWORD units = GetFullPathNameW(path, MAX_PATH, buffer, nullptr);
  if (units == 0 || units >= MAX_PATH) return std::wstring();
  return buffer;
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

// Leaves `folder` as current directory before it is removed: the current directory moves to
// the folder's parent. Paths are compared in full and without regard to case, as the file
// system does.
void LeaveIfCurrent(const std::wstring& full) {
  wchar_t current[MAX_PATH] = {};
  DWORD units = GetCurrentDirectoryW(MAX_PATH, current);
  if (units == 0 || units >= MAX_PATH) return;
  if (full.empty() || lstrcmpiW(WithoutTrailingSeparators(current).c_str(), full.c_str()) != 0) {
    return;
  }
  size_t last = full.find_last_of(L"\\/");
  if (last == std::wstring::npos) return;
  std::wstring parent = full.substr(0, last);
  if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
  SetCurrentDirectoryW(parent.c_str());
}

// Wine reports a Unix symbolic link as a reparse point (tag 0) by path and in listings, while
// a handle opened on it is its target's; such a word counts as a link too.
bool ReportedAsLink(DWORD attributes, DWORD tag) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (tag == 0 || IsReparseTagNameSurrogate(tag));
}

struct Removal {
  const wchar_t* operation;            // the debug line's name for each folder, or null
  const DeleteErrorCallback* onError;  // told of each file that resists, or null
  unsigned long firstError;            // the first failure of any item
};

void Note(Removal& removal, const AnchorResult& result) {
  if (!result.Done() && result.status != AnchorStatus::kMissing && removal.firstError == 0) {
    removal.firstError = result.error;
  }
}

// Removes the folder `name` of `parent` (full path `path`) with its content; a link is removed
// as itself. A folder that cannot be opened or listed is left untouched.
AnchorResult RemoveTree(Removal& removal, const AnchoredFolder& parent, const std::wstring& name,
                        const std::wstring& path) {
  AnchoredFolder folder;
  AnchorResult opened = parent.OpenFolder(name, &folder);
  if (opened.status == AnchorStatus::kBehindLink) return parent.RemoveFile(name);
  std::vector<FolderEntry> entries;
  if (opened.Done()) opened = folder.List(&entries);
  if (!opened.Done()) return opened;
  for (const FolderEntry& entry : entries) {
    const std::wstring entryPath = path + L'\\' + entry.name;
    if (ReportedAsLink(entry.attributes, entry.reparseTag)) {
      Note(removal, folder.RemoveFile(entry.name));
    } else if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (removal.operation != nullptr) DebugLine(L"%s %s", removal.operation, entryPath.c_str());
      Note(removal, RemoveTree(removal, folder, entry.name, entryPath));
    } else {
      const AnchorResult removed = folder.RemoveFile(entry.name);
      Note(removal, removed);
      if (!removed.Done() && removal.onError != nullptr && *removal.onError) {
        (*removal.onError)(entryPath.c_str(), removed.error);
      }
    }
  }
  folder = AnchoredFolder();  // the folder goes once no handle of ours holds it
  LeaveIfCurrent(path);
  return parent.RemoveEmptyFolder(name);
}

// Opens the parent of `path` from the volume's root; false when it is behind a link, missing
// or otherwise out of reach (`result` says why).
bool OpenParent(const wchar_t* path, std::wstring* full, AnchoredFolder* parent,
                std::wstring* name, AnchorResult* result) {
  *full = WithoutTrailingSeparators(FullPath(path));
  *result = full->empty() ? AnchorResult{AnchorStatus::kFailed, ERROR_INVALID_NAME}
                          : OpenParentFromRoot(*full, parent, name);
  return result->Done();
}

void RemoveFolder(const wchar_t* operation, const wchar_t* folder,
                  const DeleteErrorCallback* onError) {
  DebugLine(L"%s %s", operation, folder);
  std::wstring full, name;
  AnchoredFolder parent;
  AnchorResult result;
  if (!OpenParent(folder, &full, &parent, &name, &result)) return;
  if (ReportedAsLink(GetFileAttributesW(folder), 0)) {
    parent.RemoveFile(name);
    return;
  }
  Removal removal{operation, onError, 0};
  RemoveTree(removal, parent, name, full);
}

}  // namespace

void DeleteDirectories(const wchar_t* folder) {
  RemoveFolder(L"QLMScriptEngine::DeleteDirectories", folder, nullptr);
}

void DeleteDirectoriesEx(const wchar_t* folder, const DeleteErrorCallback& onError) {
  RemoveFolder(L"QLMScriptEngine::DeleteDirectoriesEx", folder, &onError);
}

unsigned long DeleteSingleFile(const wchar_t* path, bool clearReadOnly) {
  std::wstring full, name;
  AnchoredFolder parent;
  AnchorResult result;
  if (OpenParent(path, &full, &parent, &name, &result)) {
    result = parent.RemoveFile(name, clearReadOnly ? ReadOnlyFile::kClear : ReadOnlyFile::kKeep);
  }
  return result.error;
}

unsigned long DeleteFileOrTree(const wchar_t* path) {
  std::wstring full, name;
  AnchoredFolder parent;
  AnchorResult result;
  if (!OpenParent(path, &full, &parent, &name, &result)) return result.error;
  ItemKind kind = ItemKind::kMissing;
  result = parent.Inspect(name, &kind);
  if (!result.Done()) return result.error;
  if (kind == ItemKind::kMissing) return 0;
  if (kind != ItemKind::kFolder || ReportedAsLink(GetFileAttributesW(path), 0)) {
    return parent.RemoveFile(name).error;
  }
  Removal removal{nullptr, nullptr, 0};
  result = RemoveTree(removal, parent, name, full);
  if (result.Done()) return 0;
  return removal.firstError != 0 ? removal.firstError : result.error;
}
