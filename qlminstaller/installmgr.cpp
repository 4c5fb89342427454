/*
 * Runs the installer's script hooks as steps of one shared object, each under one recursive mutex
 * so that the UI thread and the install worker never run script code at the same time. The UI
 * thread runs QLMSE_BeforeInstall and QLMSE_AfterComplete. InstallWorkerProc runs QLMSE_OnInstall
 * and QLMSE_BeforeComplete and then posts its done message to the window. The progress timer
 * publishes its value only when no step holds the lock. Before each hook runs, its step sets the
 * exit code that the script-error handler will use.
 */
#include "installmgr.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "installcompletion.h"
#include "installexit.h"
#include "installjournal.h"
#include "qlmprocesstoolhelp.h"
#include "qlmscriptengine.h"
#include "rykbaselog.h"
#include "scripterror.h"
#include "stringconv.h"

CInstallMgr& CInstallMgr::Instance() {
  // Function-local statics are initialised once, thread-safely.
  static CInstallMgr manager;
  return manager;
}

CInstallMgr::~CInstallMgr() = default;

// The script-error handler ends the process with the code set here, so the code names the
// step that failed, including script callbacks that the hook leads to.
void CInstallMgr::RunHook(const char* hook, unsigned failureCode) {
  SetScriptEndExitCode(failureCode);
  QLMScriptEngine::Instance().CallHook(hook);
}

void CInstallMgr::BeforeInit() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  RunHook("QLMSE_BeforeInit", kInstallFailedBeforeInstalling);
}

void CInstallMgr::BeforeInstall() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  RunHook("QLMSE_BeforeInstall", kInstallFailedBeforeInstalling);
}

void CInstallMgr::OnInstall() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Running tool programs are ended first, under the same lock, so none of them is still running
  // when QLMSE_OnInstall starts.
  KillAllToolProcess();
  RunHook("QLMSE_OnInstall", kInstallFailedInstalling);
}

void CInstallMgr::BeforeComplete() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  RunHook("QLMSE_BeforeComplete", kInstallFailedInstalling);
  // The marker is written only after the hook returned, because a script error ends the process
  // before this line.
  WriteCompletionMarker();
  // The installation is complete: nothing of it is undone after this point.
  CompleteInstallation();
}

void CInstallMgr::AfterComplete() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  RunHook("QLMSE_AfterComplete", kInstallFailedInstalling);
}

// Ends the running copies of the product's tool programs: a process is ended only when its
// image is one of the tool files found here, never for a mere name match.
void CInstallMgr::KillAllToolProcess() {
  std::wstring toolsFolder =
      QLMScriptEngine::Instance().GetGlobalString("global_install_path") + L"\\Tools\\";
  QLM_LOG("strAppPath:{}", WideToUtf8(toolsFolder));

  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((toolsFolder + L"\\*.*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    // Only sub-folders of Tools are searched, and only one level deep: "Tools\A\a.exe" is ended,
    // but neither "Tools\a.exe" nor "Tools\A\B\b.exe".
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
    std::wstring subFolder = toolsFolder + entry.cFileName;
    QLM_LOG("{}", WideToSystemAnsi(subFolder.c_str()));

    WIN32_FIND_DATAW file;
    HANDLE inner = FindFirstFileW((subFolder + L"\\*.*").c_str(), &file);
    if (inner == INVALID_HANDLE_VALUE) continue;
    do {
      if (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      // Only files whose extension is exactly ".exe", compared case-sensitively, are matched; each
      // is passed by full path, so only processes of that image end.
      if (wcscmp(PathFindExtensionW(file.cFileName), L".exe") != 0) continue;
      QLM_LOG("2:----{}", WideToSystemAnsi(file.cFileName));
      TerminateProcessesByPath({subFolder + L"\\" + file.cFileName});
    } while (FindNextFileW(inner, &file));
    FindClose(inner);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

void CInstallMgr::WriteCompletionMarker() {
  wchar_t modulePath[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, modulePath, MAX_PATH);
  const wchar_t* slash = wcsrchr(modulePath, L'\\');
  const wchar_t* fileName = slash ? slash + 1 : modulePath;
  if (wcsstr(fileName, L"@ung") == nullptr) return;

  wchar_t folder[MAX_PATH] = {};
  // Local application data is tried first, then roaming application data, then the temp folder.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)) &&
      FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
    GetTempPathW(MAX_PATH, folder);
  }
  std::wstring markerFolder = folder;
  if (!markerFolder.empty() && markerFolder.back() != L'\\') markerFolder += L'\\';
  markerFolder += L"RykDesktop\\";
  const std::wstring marker = markerFolder + L"Config.ini";
  InstallJournal& journal = InstallJournal::Instance();
  // The folder (without its trailing backslash) and the file are both recorded in the journal
  // before either is made; if either cannot be recorded, nothing is written.
  if (!journal.BeforeNewFolder(markerFolder.substr(0, markerFolder.size() - 1)) ||
      !journal.BeforeFileChange(marker)) {
    return;
  }
  SHCreateDirectoryExW(nullptr, markerFolder.c_str(), nullptr);
  WritePrivateProfileStringW(L"RykDesktop", L"GuideNewbieIndex", L"5", marker.c_str());
}

bool CInstallMgr::TrySetGlobalNumber(const char* name, double value) {
  // try_to_lock returns at once instead of holding the UI thread behind a running hook; a thread
  // that already holds the recursive lock gets it again.
  std::unique_lock<std::recursive_mutex> lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  QLMScriptEngine::Instance().SetGlobalNumber(name, value);
  return true;
}

unsigned __stdcall InstallWorkerProc(void* window) {
  CInstallMgr::Instance().OnInstall();
  CInstallMgr::Instance().BeforeComplete();
  // Reached only when both steps returned; the completion number travels in wParam to the window.
  PostMessageW(static_cast<HWND>(window), kMsgInstallWorkerDone, kInstallCompletionNumber, 0);
  return 0;
}
