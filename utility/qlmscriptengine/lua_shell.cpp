/*
 * Shell functions for setup scripts: building shortcuts, starting files or verbs through the
 * shell, and showing message boxes. Each Lua_ entry pushes one boolean or number. A failing COM or
 * shell step is written to the debug output and becomes false rather than a Lua error.
 * CreateShortcut asks the install journal before it makes a missing folder and again before it
 * writes the link, so a refusal stops the step before that change reaches the disk.
 * Lua_CreateShortcut keeps COM initialized for as long as the shortcut is being built.
 */
#include <windows.h>
#include <intshcut.h>
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>

#include "debugoutput.h"
#include "installjournal.h"
#include "lua_textargs.h"
#include "luaapi_shell.h"
#include "messagebox.h"
#include "qlmlaunch.h"
#include "scopeguard.h"

namespace {

// Lets CoCreateInstance use any server kind, in process or out of it.
constexpr DWORD kAllContexts =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Matched case-insensitively. Exec treats these verbs as successful whatever ShellExecuteW
// returns.
bool IsPinVerb(const std::wstring& verb) {
  for (const wchar_t* pin : {L"Startpin", L"Startunpin", L"Taskbarpin", L"Taskbarunpin"}) {
    if (_wcsicmp(verb.c_str(), pin) == 0) return true;
  }
  return false;
}

// Unpinning a file that is not there counts as done, so Exec returns true for these verbs when the
// file is missing.
bool IsUnpinVerb(const std::wstring& verb) {
  return _wcsicmp(verb.c_str(), L"Startunpin") == 0 || _wcsicmp(verb.c_str(), L"Taskbarunpin") == 0;
}

const wchar_t* NullWhenEmpty(const std::wstring& text) {
  return text.empty() ? nullptr : text.c_str();
}

// WinExec reports success with a value above 31; smaller values are error numbers.
bool LaunchedByDesktopShell(const std::wstring& file, const std::wstring& parameters) {
  return ProcessLauncherExplorerLevel(file, parameters) > 31;
}

// Always returns false, so a build step can write `return ReportStepFailure(...)`; `format` takes
// the value through its single %s.
bool ReportStepFailure(const wchar_t* format, const std::wstring& value, int sourceLine) {
  DebugLine(format, value.c_str());
  DebugFailureReport(kApiSourceFile, sourceLine);
  return false;
}

// Builds an internet shortcut for `url` and hands out its IPersistFile.
bool BuildInternetShortcut(const std::wstring& url, ComRef<IPersistFile>& persist) {
  ComRef<IUniformResourceLocatorW> shortcut;
  if (FAILED(CoCreateInstance(CLSID_InternetShortcut, nullptr, kAllContexts,
                              IID_IUniformResourceLocatorW, shortcut.OutVoid()))) {
    DebugJoinedFailureReport(L"CoCreateInstance(CLSID_InternetShortcut) failed!", kApiSourceFile,
                             __LINE__);
    return false;
  }
  if (FAILED(shortcut->SetURL(url.c_str(), 0))) {
    return ReportStepFailure(L"SetURL %s failed!\r\n", url, __LINE__);
  }
  if (FAILED(shortcut->QueryInterface(IID_IPersistFile, persist.OutVoid()))) {
    DebugJoinedFailureReport(L"QueryInterface IID_IPersistFile failed!", kApiSourceFile, __LINE__);
    return false;
  }
  return true;
}

// Builds a program link to the expanded `target`; arguments and description come from
// slots 3 and 4 only when the call passes at least four arguments.
bool BuildProgramLink(lua_State* L, const std::wstring& target, ComRef<IPersistFile>& persist) {
  const std::wstring path = ExpandPathText(target);
  ComRef<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, kAllContexts, IID_IShellLinkW,
                              link.OutVoid()))) {
    DebugJoinedFailureReport(L"CoCreateInstance(CLSID_ShellLink) failed!", kApiSourceFile,
                             __LINE__);
    return false;
  }
  // Fewer than four arguments leave the link's arguments and description unset, even if slot 3 is
  // given; a nil in either slot skips only that setting.
  if (lua_gettop(L) >= 4) {
    if (!lua_isnil(L, 3)) {
      const std::wstring arguments = ReadTextArgument(L, 3);
      if (FAILED(link->SetArguments(arguments.c_str()))) {
        return ReportStepFailure(L"SetArguments %s failed!\r\n", arguments, __LINE__);
      }
    }
    if (!lua_isnil(L, 4)) {
      const std::wstring description = ReadTextArgument(L, 4);
      if (FAILED(link->SetDescription(description.c_str()))) {
        return ReportStepFailure(L"SetDescription %s failed!\r\n", description, __LINE__);
      }
    }
  }
  if (FAILED(link->SetPath(path.c_str()))) {
    return ReportStepFailure(L"SetPath %s failed!\r\n", path, __LINE__);
  }
  // The working directory is the target's own folder, so a program started from the link sees its
  // install folder as the current one.
  const std::wstring folder = ParentFolder(path);
  if (FAILED(link->SetWorkingDirectory(folder.c_str()))) {
    return ReportStepFailure(L"SetWorkingDirectory %s failed!\r\n", folder, __LINE__);
  }
  if (FAILED(link->QueryInterface(IID_IPersistFile, persist.OutVoid()))) {
    DebugJoinedFailureReport(L"QueryInterface IID_IPersistFile failed!", kApiSourceFile, __LINE__);
    return false;
  }
  return true;
}

bool CreateShortcut(lua_State* L) {
  const std::wstring target = ReadTextArgument(L, 1);
  const std::wstring linkPath = ExpandPathText(ReadTextArgument(L, 2));

  const std::wstring folder = ParentFolder(linkPath);
  InstallJournal& journal = InstallJournal::Instance();
  // The journal is told about the new folder before it is made, so the folder is recorded as made
  // by this installation; a refusal ends the step with nothing created.
  if (!PathFileExistsW(folder.c_str())) {
    if (!journal.BeforeNewFolder(folder)) return false;
    SHCreateDirectory(nullptr, folder.c_str());
  }

  ComRef<IPersistFile> persist;
  // A target that is a URL becomes an internet shortcut; anything else is taken as a path and
  // expanded.
  const bool built = PathIsURLW(target.c_str()) ? BuildInternetShortcut(target, persist)
                                                : BuildProgramLink(L, target, persist);
  if (!built || !journal.BeforeFileWrite(linkPath)) return false;
  // TRUE makes the saved file the object's current file.
  if (FAILED(persist->Save(linkPath.c_str(), TRUE))) {
    return ReportStepFailure(L"Save %s failed!\r\n", linkPath, __LINE__);
  }
  DebugLine(L"Save Shortcut %s \r\n", linkPath.c_str());
  return true;
}

// Starts `file` through the shell and waits for the process it started, if any.
bool ExecuteAndWait(const std::wstring& file, const std::wstring& parameters,
                    const std::wstring& folder) {
  // With SEE_MASK_NOCLOSEPROCESS the shell hands back the process handle; it is null when no new
  // process was started, and then there is nothing to wait for.
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = file.c_str();
  info.lpParameters = NullWhenEmpty(parameters);
  info.lpDirectory = NullWhenEmpty(folder);
  info.nShow = SW_HIDE;
  const bool started = ShellExecuteExW(&info) != FALSE;
  UniqueHandle process(info.hProcess);
  if (process) WaitForSingleObject(process.Get(), INFINITE);
  return started;
}

// Arguments: 1 file or URL, 2 verb, 3 parameters, 4 wait for the process, 5 start through the
// desktop shell. A URL is not expanded and gets no parameters or working folder.
bool Exec(lua_State* L) {
  std::wstring file = ReadTextArgument(L, 1);
  const std::wstring verb = ReadTextArgument(L, 2);
  std::wstring parameters;
  std::wstring folder;
  if (!PathIsURLW(file.c_str())) {
    file = ExpandPathText(file);
    if (!PathFileExistsW(file.c_str())) {
      if (IsUnpinVerb(verb)) return true;
      DebugLine(L"Fun:%s, Description:%s it's not exists!\r\n", L"Lua_Exec", file.c_str());
      return false;
    }
    parameters = ReadTextArgument(L, 3);
    folder = ParentFolder(file);
  }
  // Argument 5 takes precedence over 4; the waiting path ignores the verb.
  if (lua_toboolean(L, 5)) return LaunchedByDesktopShell(file, parameters);
  if (lua_toboolean(L, 4)) return ExecuteAndWait(file, parameters, folder);
  const auto code = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, NullWhenEmpty(verb),
                                                            file.c_str(), NullWhenEmpty(parameters),
                                                            NullWhenEmpty(folder), SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32.
  return code > 32 || IsPinVerb(verb);
}

}  // namespace

int Lua_CreateShortcut(lua_State* L) {
  // The guard balances CoInitialize with CoUninitialize when the call returns, including on the
  // early false returns inside CreateShortcut.
  ComInitGuard com(CoInitialize(nullptr), CoUninitialize);
  lua_pushboolean(L, CreateShortcut(L));
  return 1;
}

int Lua_Exec(lua_State* L) {
  lua_pushboolean(L, Exec(L));
  return 1;
}

int Lua_ExplorerExec(lua_State* L) {
  lua_pushboolean(L, LaunchedByDesktopShell(ReadTextArgument(L, 1), ReadTextArgument(L, 2)));
  return 1;
}

int Lua_ShellExec(lua_State* L) {
  const std::wstring file = ReadTextArgument(L, 1);
  const std::wstring parameters = ReadTextArgument(L, 2);
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = NullWhenEmpty(parameters);
  info.nShow = SW_HIDE;
  const bool started = ShellExecuteExW(&info) != FALSE;
  // The handle is only closed here; unlike Exec's waiting path this call does not wait for the
  // process.
  UniqueHandle process(info.hProcess);
  lua_pushboolean(L, started);
  return 1;
}

int Lua_MsgBox(lua_State* L) {
  std::wstring text;
  std::wstring caption;
  UINT type = MB_OK;
  const int count = lua_gettop(L);
  // Outside one to three arguments the box is shown with empty text and caption and an OK button.
  if (count >= 1 && count <= 3) {
    text = ReadTextArgument(L, 1);
    caption = ReadTextArgument(L, 2);
    if (count == 3) type = static_cast<UINT>(lua_tounsigned(L, 3));
  }
  // Where the run may show no box, the answer is the box's default button.
  lua_pushnumber(L, ShowMessageBox(nullptr, text, caption, type));
  return 1;
}
