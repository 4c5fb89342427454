#include <windows.h>
#include <shlwapi.h>

#include <optional>
#include <string>

#include "debugoutput.h"
#include "deletedirectories.h"
#include "hosttexts.h"
#include "installjournal.h"
#include "lua_args.h"
#include "lua_filesystem.h"
#include "messagebox.h"
#include "restartnote.h"
#include "runend.h"
#include "scriptcallback.h"
#include "scripterror.h"

namespace {

// Asks whether to retry, abort or ignore a deletion that failed; returns the answer. Where the
// run may show no box the answer is the box's default, Abort, which ends the run with its own
// exit code.
int AskAboutLockedFile(const std::wstring& path) {
  return ShowMessageBox(nullptr, HostText("delete.locked", {{L"path", path}}),
                        HostText("delete.caption"), MB_ABORTRETRYIGNORE | MB_ICONQUESTION);
}

// Before a deletion while an installation is journaled: the item is moved aside (then the
// deletion is done), or copied aside, or, when the journal cannot keep it (a file locked
// against reading and renaming), it stays. Reported here when it stays.
InstallJournal::Removal KeepForRollback(const std::wstring& path) {
  const InstallJournal::Removal removal = InstallJournal::Instance().BeforeRemoval(path);
  if (removal == InstallJournal::Removal::kRefused) {
    DebugLine(L"Delete %s failed: it cannot be kept for the rollback\r\n", path.c_str());
  }
  return removal;
}

}  // namespace

// Retry starts over on the same path; the answer to the last question decides the result.
int Lua_DeleteFile(lua_State* L) {
  std::wstring path;
  if (!ExpandedPathArgument(L, 1, L"Lua_DeleteFile", path)) return PushBoolean(L, false);
  for (;;) {
    if (!PathExists(path)) return PushBoolean(L, true);
    // A file that the journal cannot keep is locked: asked about like one that resists.
    const InstallJournal::Removal removal = KeepForRollback(path);
    if (removal == InstallJournal::Removal::kDone) return PushBoolean(L, true);
    int code = removal == InstallJournal::Removal::kRefused
                   ? ERROR_SHARING_VIOLATION
                   : static_cast<int>(DeleteFileOrTree(path.c_str()));
    if (code == 0) return PushBoolean(L, true);
    int answer = AskAboutLockedFile(path);
    if (answer == IDABORT) EndRunEarly(DeletionAbortExitCode());
    if (answer == IDRETRY) continue;
    DebugLine(L"Delete %s failed!\r\n", path.c_str());
    DebugLine(L"SHFileOperation error code : %#x\r\n", code);
    return PushBoolean(L, answer == IDIGNORE);
  }
}

int Lua_DeleteFileEx(lua_State* L) {
  std::wstring path;
  if (!ExpandedPathArgument(L, 1, L"Lua_DeleteFileEx", path)) return PushBoolean(L, false);
  if (!PathExists(path)) return PushBoolean(L, true);
  const InstallJournal::Removal removal = KeepForRollback(path);
  if (removal != InstallJournal::Removal::kProceed) {
    return PushBoolean(L, removal == InstallJournal::Removal::kDone);
  }
  return PushBoolean(L, DeleteFileOrTree(path.c_str()) == 0);
}

int Lua_DelFileRecursive(lua_State* L) {
  constexpr wchar_t kFunction[] = L"Lua_DelFileRecursive";
  DebugLine(kFunction);
  std::wstring path;
  if (!ExpandedPathArgument(L, 1, kFunction, path)) return PushBoolean(L, false);
  if (!PathExists(path)) return PushBoolean(L, true);
  if (KeepForRollback(path) != InstallJournal::Removal::kProceed) return 0;
  if (PathIsDirectoryW(path.c_str())) {
    DebugLine(L"PathIsDirectoryW");
    DeleteDirectories(path.c_str());
  } else {
    DebugLine(L"Path is file!");
    DeleteSingleFile(path.c_str(), false);
  }
  return 0;
}

int Lua_DelFileRecursiveEx(lua_State* L) {
  constexpr wchar_t kFunction[] = L"Lua_DelFileRecursiveEx";
  DebugLine(kFunction);
  // A function as last argument is held for this call and released on every path.
  std::optional<ScriptCallback> callback;
  if (lua_gettop(L) > 0 && lua_isfunction(L, -1)) {
    callback.emplace(L, -1);
    lua_pop(L, 1);
  }
  std::wstring path;
  if (!ExpandedPathArgument(L, 1, kFunction, path)) return PushBoolean(L, false);
  if (!PathExists(path)) return PushBoolean(L, true);
  DeleteErrorCallback onError;
  if (callback) {
    onError = [&callback](const wchar_t* file, unsigned long error) {
      return callback->CallPathCode(file, error);
    };
  }
  switch (KeepForRollback(path)) {
    case InstallJournal::Removal::kDone:
      return 0;
    case InstallJournal::Removal::kRefused:
      if (onError) onError(path.c_str(), ERROR_SHARING_VIOLATION);
      return 0;
    case InstallJournal::Removal::kProceed:
      break;
  }
  if (PathIsDirectoryW(path.c_str())) {
    DebugLine(L"PathIsDirectoryW");
    DeleteDirectoriesEx(path.c_str(), onError);
  } else {
    DebugLine(L"Path is file!");
    const unsigned long error = DeleteSingleFile(path.c_str(), false);
    if (error != 0 && onError) onError(path.c_str(), error);
  }
  return 0;
}

int Lua_DeleteFileAfterReboot(lua_State* L) {
  constexpr wchar_t kFunction[] = L"Lua_DeleteFileAfterReboot";
  DebugLine(kFunction);
  std::wstring path;
  if (!ExpandedPathArgument(L, 1, kFunction, path)) return PushBoolean(L, false);
  if (!PathExists(path)) return PushBoolean(L, true);
  if (!InstallJournal::Instance().BeforeRestartRegistration(path)) return PushBoolean(L, false);
  const bool scheduled = MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
  if (scheduled) NoteRestartRequired();
  return PushBoolean(L, scheduled);
}
