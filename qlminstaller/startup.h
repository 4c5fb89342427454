// The start-up sequence of one installation and the pieces that its two roads share.
#pragma once
#include <windows.h>

#include <string>

#include "conventionalswitches.h"
#include "switchtable.h"

// Sent to the listening window of another process when the installation is over.
constexpr UINT kMsgInstallationOver = 3014;

struct StartupState {
  HINSTANCE instance = nullptr;
  HWND listenWindow = nullptr;
  bool debugMode = false;
  HANDLE instanceHandle = nullptr;
  // /VERYSILENT, /SUPPRESSMSGBOXES, /DIR=, /LOG= ... (conventionalswitches.h).
  ConventionalSwitches conventional;
};

// The InstallListenWnd switch read as an unsigned decimal number; null when absent.
HWND ListenWindowFromSwitches(const SwitchTable& switches);
// The folder of the running program, with a trailing backslash.
std::wstring ExecutableFolder();
// Debug mode: the script files beside the executable; otherwise the "LUA" resources.
// Writes the failure line and returns false when a chunk does not load or run.
bool LoadScripts(bool debugMode);
// The mode decision, made after QLMSE_BeforeInit.
bool ChooseSilentRoad(bool silentSwitchHolds);
// The installation folder that the run starts from, decided after QLMSE_BeforeInit: the
// folder that /DIR names, else global_install_path as the scripts left it or, for a product
// that is installed already, its folder (upgrade.h). The silent road installs there and the
// window proposes it; it is written to global_install_path.
std::wstring ChooseInstallFolder(const StartupState& state);
// The silent road; returns the exit code of the run (installexit.h).
unsigned RunSilentRoad(const StartupState& state);
// The window road; ends the run when the installer window is gone and returns its exit code.
unsigned RunWindowRoad(StartupState& state);

// The whole run: log, switches, scripts, the single-instance rule, QLMSE_BeforeInit and one
// of the two roads. Returns the process exit code (installexit.h); a script error ends the
// process from the engine with the code of the step it happened in.
unsigned RunInstaller(HINSTANCE instance);
