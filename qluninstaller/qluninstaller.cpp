// Program entry of the uninstaller that an installer writes beside the product (as
// Uninstall.exe). It runs the configuration and uninstall chunks found beside it and the five
// hooks on the main thread, like the installer's silent road. Started from the product
// folder it is the original run; started by the original with /UninstallFrom it is the copy
// that does the removal (uninstallstages.h).
#include <windows.h>

#include <string>

#include "conventionalswitches.h"
#include "messagebox.h"
#include "modulepath.h"
#include "pathcompare.h"
#include "rykbaselog.h"
#include "safelibrary.h"
#include "stringconv.h"
#include "switchtable.h"
#include "uninstallstages.h"

const wchar_t kSwitchSilent[] = L"UninstallSilent";
const wchar_t kSwitchFrom[] = L"UninstallFrom";
const wchar_t kSwitchOriginal[] = L"UninstallOriginal";
const wchar_t kSwitchResult[] = L"UninstallResult";
const wchar_t kSwitchMoved[] = L"UninstallMoved";

namespace {

std::wstring g_forwardedSwitches;

// The installer's log: the same daily file in the temporary folder, and the file that /LOG
// names as well.
void StartLog(const ConventionalSwitches& conventional) {
  CRykBaseLog& log = CRykBaseLog::Instance();
  log.InitLogger(WideToAnsi(LogBasePath()));
  if (conventional.logFile) log.AlsoWriteTo(WideToAnsi(*conventional.logFile));
  QLM_LOG("command line: {}", WideToUtf8(GetCommandLineW()));
}

}  // namespace

const std::wstring& ForwardedSwitches() { return g_forwardedSwitches; }

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RestrictLibrarySearch();
  ConventionalSwitches conventional = ReadConventionalSwitches(GetCommandLineW());
  // The copy runs in another folder: it gets the log file's full path.
  if (conventional.logFile && !NormalisedPath(*conventional.logFile).empty()) {
    conventional.logFile = NormalisedPath(*conventional.logFile);
  }
  StartLog(conventional);
  SwitchTable switches(GetCommandLineW());
  std::wstring value;
  const bool silent =
      (switches.GetValue(kSwitchSilent, value) && value == L"true") || conventional.Silent();
  // A silent run asks nothing: no box at all.
  SuppressMessageBoxes(silent || conventional.suppressMessageBoxes);
  if (conventional.suppressMessageBoxes) g_forwardedSwitches += L" /SUPPRESSMSGBOXES";
  // No quotation mark may stand right before a "/": the product's switches split there.
  if (conventional.logFile) g_forwardedSwitches += L" /LOG=\"" + *conventional.logFile + L"\"";
  const bool copy = switches.GetValue(kSwitchFrom, value);
  const unsigned exitCode = copy ? RunCopy(switches, silent) : RunOriginal(silent);
  QLM_LOG("exit code {}", exitCode);
  return static_cast<int>(exitCode);
}
