// The silent road: the four remaining hook steps one after another on the main thread, the
// listening window's notification and the tidying up of the run.
#include <objbase.h>
#include <windows.h>

#include "debugoutput.h"
#include "installexit.h"
#include "installmgr.h"
#include "installpath.h"
#include "qlmscriptengine.h"
#include "rykbaselog.h"
#include "startup.h"

unsigned RunSilentRoad(const StartupState& state) {
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  engine.SetGlobalBoolean("global_ss_install", true);
  DebugLine(L"global_ss_install==true ~!\r\n");
  DebugLine(L"start ss install!");
  const std::wstring folder = engine.GetGlobalString("global_install_path");
  // A folder that the command line named is checked as a typed one; the configuration's own
  // is taken as it is.
  if (state.conventional.folder &&
      !(CheckFolderPlace(nullptr, folder) && CheckFreeSpace(nullptr, folder))) {
    DebugLine(L"the folder %s cannot take the installation\r\n", folder.c_str());
    return kInstallFolderRefused;
  }
  engine.SetGlobalString("InstallPath", folder);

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
