#include "startup.h"

#include <gdiplus.h>
#include <objbase.h>

#include <cwchar>

#include "appinstance.h"
#include "debugoutput.h"
#include "hosttexts.h"
#include "installexit.h"
#include "installjournal.h"
#include "installmgr.h"
#include "languageswitch.h"
#include "messagebox.h"
#include "modulepath.h"
#include "productidentity.h"
#include "qlmscriptengine.h"
#include "restartnote.h"
#include "rykbaselog.h"
#include "scripterror.h"
#include "scriptlanguage.h"
#include "stringconv.h"
#include "upgrade.h"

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

BOOL CALLBACK NoteChunk(HMODULE, LPCWSTR, LPWSTR, LONG_PTR found) {
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;  // one is enough
}

// True when the program carries script chunks ("LUA" resources): a packed installer, which
// runs only its own scripts and skin. Debug mode serves the bare program alone; in an
// installer it would run whatever lies in ..\resource\lua and ..\Res\Skin beside a download
// folder, with the installer's rights and its signature on the elevation prompt.
bool CarriesChunks(HINSTANCE instance) {
  bool found = false;
  EnumResourceNamesW(instance, L"LUA", NoteChunk, reinterpret_cast<LONG_PTR>(&found));
  return found;
}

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
  const std::wstring logBasePath = LogBasePath();
  DeleteFileW(logBasePath.c_str());
  CRykBaseLog& log = CRykBaseLog::Instance();
  log.InitLogger(WideToAnsi(logBasePath));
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
  if (state.debugMode && CarriesChunks(state.instance)) {
    DebugLine(L"debug ignored: the installer carries its own scripts");
    state.debugMode = false;
  }

  const std::wstring languageSwitch = LanguageSwitch(GetCommandLineW());
  // A chunk that fails while it is loaded already speaks the switch's language.
  SetHostLanguage(ResolveHostLanguage(languageSwitch));
  if (!LoadScripts(state.debugMode)) return kInstallNotStarted;
  ChooseScriptLanguage(languageSwitch);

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

  // An installation of the product that a killed run left halfway is undone before anything
  // else; from here on every change is journaled until the installation is complete.
  const std::wstring product = ProductInstanceName();
  InstallJournal::RecoverAbandoned(product);
  InstallJournal::Instance().Arm(product);

  CoInitialize(nullptr);
  StartGdiplusOnce();
  CInstallMgr::Instance().BeforeInit();

  const bool silentSwitchHolds =
      (silentSwitchPresent && silentValue == L"true") || state.conventional.Silent();
  const bool silent = ChooseSilentRoad(silentSwitchHolds);
  unsigned exitCode = kInstallDowngradeRefused;
  if (CheckInstalledProduct(state.conventional.folder.has_value(), !silent) ==
      UpgradeVerdict::kGoOn) {
    if (state.conventional.folder) {
      engine.SetGlobalString("global_install_path", ChooseInstallFolder(state));
    }
    exitCode = silent ? RunSilentRoad(state) : RunWindowRoad(state);
  }
  // A run that ends before its installation is complete (cancelled, refused, not started)
  // leaves the machine as it found it.
  InstallJournal::Instance().RollBack();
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
  StartLog(state);
  const unsigned exitCode = RunStartedInstaller(state);
  QLM_LOG("exit code {}", exitCode);
  return exitCode;
}
