// The silent road: the four remaining hook steps one after another on the main thread, the
// listening window's notification and the tidying up of the run.
#include <objbase.h>
#include <windows.h>

#include "debugoutput.h"
#include "installexit.h"
#include "installmgr.h"
#include "qlmscriptengine.h"
#include "rykbaselog.h"
#include "startup.h"

unsigned RunSilentRoad(const StartupState& state) {
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  engine.SetGlobalBoolean("global_ss_install", true);
  DebugLine(L"global_ss_install==true ~!\r\n");
  DebugLine(L"start ss install!");
  engine.SetGlobalString("InstallPath", engine.GetGlobalString("global_install_path"));

  // A script error in a step ends the process with that step's code and never returns here.
  CInstallMgr& manager = CInstallMgr::Instance();
  manager.BeforeInstall();
  manager.OnInstall();
  manager.BeforeComplete();
  manager.AfterComplete();

  if (state.listenWindow) SendMessageW(state.listenWindow, kMsgInstallationOver, 0, 0);
  CoUninitialize();
  CRykBaseLog::Instance().DeleteFilesAtNextRestart();
  return kInstallCompleted;
}
