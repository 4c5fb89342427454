#include "lua_filesystem.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "debugoutput.h"
#include "installjournal.h"
#include "lua_args.h"

namespace {

constexpr FILEOP_FLAGS kCopyFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;
constexpr FILEOP_FLAGS kMoveFlags = kCopyFlags | FOF_NOERRORUI;

bool IsFolderPath(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Journals what copying `source` to `target` writes: a file, or a folder with its tree.
bool JournalCopy(InstallJournal& journal, const std::wstring& source, const std::wstring& target) {
  if (!IsFolderPath(source)) return journal.BeforeFileWrite(target);
  if (!journal.BeforeNewFolder(target)) return false;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((source + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return true;
  bool kept = true;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    kept = JournalCopy(journal, source + L"\\" + name, target + L"\\" + name);
  } while (kept && FindNextFileW(find, &entry));
  FindClose(find);
  return kept;
}

// Journals a copy or move as the shell carries it out: the sources (several when the name
// has wildcards) go into `to` when it is a folder or when there are several, else to `to`.
bool JournalTransfer(const std::wstring& from, const std::wstring& to, bool move) {
  InstallJournal& journal = InstallJournal::Instance();
  if (!journal.Armed()) return true;
  std::vector<std::wstring> sources;
  if (from.find_first_of(L"*?") == std::wstring::npos) {
    sources.push_back(from);
  } else {
    const std::wstring folder = from.substr(0, from.find_last_of(L"\\/") + 1);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(from.c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") sources.push_back(folder + name);
      } while (FindNextFileW(find, &entry));
      FindClose(find);
    }
  }
  const bool intoFolder = IsFolderPath(to) || sources.size() > 1;
  for (const std::wstring& source : sources) {
    const std::wstring target =
        intoFolder ? to + L"\\" + source.substr(source.find_last_of(L"\\/") + 1) : to;
    if (!JournalCopy(journal, source, target)) return false;
    if (move && !journal.BeforeRename(source, target)) return false;
  }
  return true;
}

// Copy or move through the shell: targets are overwritten, missing folders created.
int TransferFiles(lua_State* L, const wchar_t* function, UINT operation, FILEOP_FLAGS flags,
                  const wchar_t* verb) {
  std::wstring from;
  if (!ExpandedPathArgument(L, 1, function, from)) return PushBoolean(L, false);
  if (!PathExists(from)) {
    ReportMissingPath(function, from);
    return PushBoolean(L, false);
  }
  std::wstring to;
  if (!ExpandedPathArgument(L, 2, function, to)) return PushBoolean(L, false);
  if (!JournalTransfer(from, to, operation == FO_MOVE)) return PushBoolean(L, false);
  // Path lists end with two terminators: one appended here, one from c_str().
  std::wstring fromList = from + L'\0';
  std::wstring toList = to + L'\0';
  SHFILEOPSTRUCTW operationData = {};
  operationData.wFunc = operation;
  operationData.pFrom = fromList.c_str();
  operationData.pTo = toList.c_str();
  operationData.fFlags = flags;
  int code = SHFileOperationW(&operationData);
  if (code != 0) {
    DebugLine(L"%s %s to %s failed!", verb, from.c_str(), to.c_str());
    DebugLine(L"SHFileOperation error code : %#x\r\n", code);
    return PushBoolean(L, false);
  }
  DebugLine(L"%s %s to %s !", verb, from.c_str(), to.c_str());
  return PushBoolean(L, true);
}

using MakeUniqueName = BOOL(WINAPI*)(PWSTR, PCWSTR, PCWSTR, PCWSTR);
constexpr WORD kMakeUniqueNameOrdinal = 75;

}  // namespace

int Lua_CreateDirectory(lua_State* L) {
  constexpr wchar_t kFunction[] = L"Lua_CreateDirectory";
  std::wstring path;
  if (!ExpandedPathArgument(L, 1, kFunction, path)) return PushBoolean(L, false);
  if (PathExists(path)) return PushBoolean(L, true);
  if (!InstallJournal::Instance().BeforeNewFolder(path)) return PushBoolean(L, false);
  SHCreateDirectory(nullptr, path.c_str());
  if (PathExists(path)) {
    DebugLine(L"Create Directory %s!\r\n", path.c_str());
    return PushBoolean(L, true);
  }
  ReportMissingPath(kFunction, path);
  return PushBoolean(L, false);
}

int Lua_CopyFile(lua_State* L) {
  return TransferFiles(L, L"Lua_CopyFile", FO_COPY, kCopyFlags, L"Copy");
}

int Lua_MoveFile(lua_State* L) {
  return TransferFiles(L, L"Lua_MoveFile", FO_MOVE, kMoveFlags, L"Move");
}

int Lua_RenameFile(lua_State* L) {
  constexpr wchar_t kFunction[] = L"Lua_RenameFile";
  std::wstring from;
  if (!ExpandedPathArgument(L, 1, kFunction, from)) return PushBoolean(L, false);
  if (!PathExists(from)) {
    ReportMissingPath(kFunction, from);
    return PushBoolean(L, false);
  }
  std::wstring to;
  if (!ExpandedPathArgument(L, 2, kFunction, to)) return PushBoolean(L, false);
  if (!InstallJournal::Instance().BeforeRename(from, to)) return PushBoolean(L, false);
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DebugLine(L"MoveFile %s to %s !", from.c_str(), to.c_str());
    return PushBoolean(L, true);
  }
  DebugLine(L"MoveFile %s to %s failed!", from.c_str(), to.c_str());
  return PushBoolean(L, false);
}

int Lua_GetTempFileName(lua_State* L) {
  std::wstring folder;
  if (!ExpandedPathArgument(L, 1, L"Lua_GetTempFileName", folder)) {
    lua_pushnil(L);
    return 1;
  }
  std::wstring prefix = TextArgument(L, 2);
  wchar_t name[MAX_PATH] = {};
  if (GetTempFileNameW(folder.c_str(), prefix.c_str(), 0, name) == 0) {
    lua_pushnil(L);
    return 1;
  }
  // The system makes the file while it finds the name: journaled the moment it exists.
  InstallJournal::Instance().NoteNewFile(name);
  PushWide(L, name);
  return 1;
}

// The local application-data folder; the temporary folder when only that one is known.
int Lua_GetTempPath(lua_State* L) {
  wchar_t temp[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH, temp) == 0) {
    DebugLine(L"GetTempPath Failed!");
    lua_pushliteral(L, "");
    return 1;
  }
  wchar_t appData[MAX_PATH + 1] = {};
  if (!SHGetSpecialFolderPathW(nullptr, appData, CSIDL_LOCAL_APPDATA, FALSE)) {
    DebugLine(L"Get Local AppData Failed!");
    PushWide(L, temp);
    return 1;
  }
  PushWide(L, appData);
  return 1;
}

int Lua_PathFileExists(lua_State* L) {
  return PushBoolean(L, PathExists(TextArgument(L, 1)));
}

int Lua_PathYetAnotherMakeUniqueName(lua_State* L) {
  std::wstring path = TextArgument(L, 1);
  wchar_t unique[MAX_PATH + 1] = {};
  auto makeUniqueName = reinterpret_cast<MakeUniqueName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"shell32.dll"), MAKEINTRESOURCEA(kMakeUniqueNameOrdinal))));
  if (makeUniqueName) makeUniqueName(unique, path.c_str(), nullptr, nullptr);
  PushWide(L, unique);
  return 1;
}
