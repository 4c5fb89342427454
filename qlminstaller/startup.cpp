#include "startup.h"

#include <gdiplus.h>
#include <objbase.h>

#include <cwchar>

#include "appinstance.h"
#include "debugoutput.h"
#include "installexit.h"
#include "installmgr.h"
#include "messagebox.h"
#include "modulepath.h"
#include "qlmscriptengine.h"
#include "restartnote.h"
#include "rykbaselog.h"
#include "scripterror.h"
#include "stringconv.h"

HWND ListenWindowFromSwitches(const SwitchTable& switches) {
  return reinterpret_cast<HWND>(SwitchNumber(switches, L"InstallListenWnd"));
}

std::wstring ExecutableFolder() { return FolderOf(ModulePath()) + L"\\"; }

bool LoadScripts(bool debugMode) {
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  if (debugMode) {
    const std::wstring folder = ExecutableFolder();
    if (!engine.DoLua((folder + L"..\\resource\\lua\\Global_var.lua").c_str())) {
      DebugLine(L"DoLua failed, GLOBAL_VAR.LUA");
      return false;
    }
    if (!engine.DoLua((folder + L"..\\resource\\lua\\InstScript.lua").c_str())) {
      DebugLine(L"DoResLua failed, INSTSCRIPT.LUA");
      return false;
    }
    return true;
  }
  if (!engine.DoResLua(L"LUA", L"GLOBAL_VAR.LUAC")) {
    DebugLine(L"DoResLua failed, GLOBAL_VAR.LUAC");
    return false;
  }
  if (!engine.DoResLua(L"LUA", L"INSTSCRIPT.LUAC")) {
    DebugLine(L"DoResLua failed, INSTSCRIPT.LUAC");
    return false;
  }
  return true;
}

bool ChooseSilentRoad(bool silentSwitchHolds) {
  if (silentSwitchHolds) return true;
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  return engine.GetGlobalBoolean("global_enable_ss_install") &&
         engine.GetGlobalBoolean("global_ss_install");
}

std::wstring ChooseInstallFolder(const StartupState& state) {
  if (!state.conventional.folder) {
    return QLMScriptEngine::Instance().GetGlobalString("global_install_path");
  }
  // A trailing backslash ("/DIR=C:\\Apps\\Product\\") goes, as from a typed folder; a root
  // keeps its own and is refused by the folder checks.
  std::wstring folder = *state.conventional.folder;
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

namespace {

// Starts GDI+ once for the process; it is shut down when the process exits.
void StartGdiplusOnce() {
  static ULONG_PTR token = 0;
  static struct Shutdown {
    ~Shutdown() {
      if (token) Gdiplus::GdiplusShutdown(token);
    }
  } shutdown;
  if (token) return;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
}

// The log of the run: the daily file, and the file that /LOG names as well.
void StartLog(const StartupState& state) {
  DeleteFileW(state.logBasePath.c_str());
  CRykBaseLog& log = CRykBaseLog::Instance();
  log.InitLogger(WideToAnsi(state.logBasePath));
  if (state.conventional.logFile) {
    log.AlsoWriteTo(WideToAnsi(*state.conventional.logFile));
  }
  QLM_LOG("command line: {}", WideToUtf8(GetCommandLineW()));
}

// A completed run that left a file for the next restart says so.
unsigned WithRestartNote(unsigned exitCode) {
  return exitCode == kInstallCompleted && RestartRequired() ? kInstallCompletedRestartRequired
                                                            : exitCode;
}

unsigned RunStartedInstaller(StartupState& state) {
  SwitchTable switches(GetCommandLineW());
  state.listenWindow = ListenWindowFromSwitches(switches);
  std::wstring ignored;
  state.debugMode = switches.GetValue(L"debug", ignored);

  if (!LoadScripts(state.debugMode)) return kInstallNotStarted;

  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  std::wstring instanceName = engine.GetGlobalString("global_install_mutex_guid");
  int applicationNumber = 0;
  if (instanceName.empty()) {
    instanceName = kDefaultInstanceName;
    applicationNumber = engine.GetGlobalInteger("global_app_id");
  }
  std::wstring silentValue;
  const bool silentSwitchPresent = switches.GetValue(L"InstallSlience", silentValue);
  state.instanceHandle = CreateAppInstance(instanceName.c_str(), applicationNumber);
  if (state.instanceHandle && !silentSwitchPresent) {
    DebugLine(L"CreateAppInstance return true");
    CloseHandle(state.instanceHandle);
    return kInstallAnotherRunning;
  }

  CoInitialize(nullptr);
  StartGdiplusOnce();
  CInstallMgr::Instance().BeforeInit();
  if (state.conventional.folder) {
    engine.SetGlobalString("global_install_path", ChooseInstallFolder(state));
  }

  const bool silentSwitchHolds =
      (silentSwitchPresent && silentValue == L"true") || state.conventional.Silent();
  const unsigned exitCode =
      ChooseSilentRoad(silentSwitchHolds) ? RunSilentRoad(state) : RunWindowRoad(state);
  if (state.instanceHandle) CloseHandle(state.instanceHandle);
  return WithRestartNote(exitCode);
}

}  // namespace

unsigned RunInstaller(HINSTANCE instance) {
  // Until the first hook step, a script error (in a chunk being loaded) means the installer
  // could not start.
  SetScriptEndExitCode(kInstallNotStarted);
  SetDeletionAbortExitCode(kInstallAborted);
  StartupState state;
  state.instance = instance;
  state.conventional = ReadConventionalSwitches(GetCommandLineW());
  SuppressMessageBoxes(state.conventional.suppressMessageBoxes);
  if (state.conventional.noRestart) RefuseRestarts();
  state.logBasePath = LogBasePath();
  StartLog(state);
  const unsigned exitCode = RunStartedInstaller(state);
  QLM_LOG("exit code {}", exitCode);
  return exitCode;
}
