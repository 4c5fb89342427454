// The original run: checks, asks, and hands the removal over to a temporary copy.
#include <windows.h>

#include <string>

#include "debugoutput.h"
#include "hosttexts.h"
#include "installintegrity.h"
#include "installjournal.h"
#include "languageswitch.h"
#include "modulepath.h"
#include "privatefolder.h"
#include "scopeguard.h"
#include "scripterror.h"
#include "scriptlanguage.h"
#include "uninstallchunks.h"
#include "uninstallexit.h"
#include "uninstallmessages.h"
#include "uninstallstages.h"

namespace {

// The handle is inheritable: the copy keeps the object alive once the original has ended.
// Without an object (a name the system does not take) the run goes on unguarded, as the
// installer's single-instance rule does.
bool TakeInstance(const std::wstring& folder, UniqueHandle& instance) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  SetLastError(0);
  instance.Reset(CreateMutexW(&inherit, FALSE, UninstallInstanceName(folder).c_str()));
  const DWORD error = GetLastError();
  return error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED;
}

std::wstring HandleText(HANDLE handle) {
  return std::to_wstring(reinterpret_cast<ULONG_PTR>(handle));
}

// Everything the hand-over created; undone unless the copy took over.
struct Handover {
  std::wstring program;  // the original program in the product folder
  std::wstring folder;   // the private folder
  std::wstring copy;
  std::wstring moved;     // the original program after its move; empty when it stayed
  std::wstring volumeFolder;  // a private folder on the product's volume, when it took it
  UniqueHandle copyFile;  // delete-on-close: the copy's file goes when its last handle closes
  UniqueHandle resultRead;
  UniqueHandle resultWrite;
  UniqueHandle self;
  UniqueHandle copyProcess;

  // Moves the original program back where it was, so that the uninstaller can be started
  // again; leaves nothing in the temporary folder that the next restart does not remove.
  void Undo() {
    if (!moved.empty() && !MoveFileExW(moved.c_str(), program.c_str(), 0)) {
      DebugLine(L"cannot move %s back (error %lu)\r\n", moved.c_str(), GetLastError());
      MoveFileExW(moved.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    copyFile.Reset();
    for (const std::wstring& made : {folder, volumeFolder}) {
      if (!made.empty() && !RemoveDirectoryW(made.c_str())) {
        MoveFileExW(made.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      }
    }
  }

  // A running program cannot be deleted, but it can be renamed within its volume: out of the
  // product folder, into the private folder, or when that lies on another volume, into a
  // private folder of the product's volume. False when it must stay.
  bool MoveOriginal() {
    const std::wstring name = program.substr(program.find_last_of(L'\\') + 1);
    const std::wstring target = copy + L".original";
    if (MoveFileExW(program.c_str(), target.c_str(), 0)) {
      moved = target;
      return true;
    }
    wchar_t volume[MAX_PATH] = {};
    if (GetLastError() != ERROR_NOT_SAME_DEVICE ||
        !GetVolumePathNameW(program.c_str(), volume, MAX_PATH) ||
        !CreatePrivateFolder(volume, L"QLMUninstall-" + std::to_wstring(GetCurrentProcessId()) + L"-",
                             volumeFolder)) {
      return false;
    }
    const std::wstring there = volumeFolder + L"\\" + name + L".original";
    if (MoveFileExW(program.c_str(), there.c_str(), 0)) {
      moved = there;
      return true;
    }
    RemoveDirectoryW(volumeFolder.c_str());
    volumeFolder.clear();
    return false;
  }
};

bool StartCopy(Handover& handover, bool silent) {
  const std::wstring name = handover.program.substr(handover.program.find_last_of(L'\\') + 1);
  handover.copy = handover.folder + L"\\" + name;
  if (!CopyFileW(handover.program.c_str(), handover.copy.c_str(), TRUE)) return false;
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  // Without delete sharing nobody can rename, replace or delete the copy while this handle is
  // open, that is, until the copy runs and holds its own image.
  handover.copyFile.Reset(CreateFileW(handover.copy.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      &inherit, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  HANDLE self = nullptr;
  if (!handover.copyFile || !CreatePipe(&read, &write, &inherit, 0)) {
    DeleteFileW(handover.copy.c_str());
    return false;
  }
  handover.resultRead.Reset(read);
  handover.resultWrite.Reset(write);
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                       SYNCHRONIZE, TRUE, 0)) {
    return false;
  }
  handover.self.Reset(self);

  // Out of the product folder, the original waits for the copy and ends with its result; one
  // that must stay there waits too, and the copy removes it once it has ended.
  if (!handover.MoveOriginal()) {
    DebugLine(L"the original stays in the product folder (error %lu)\r\n", GetLastError());
  }

  std::wstring commandLine = L"\"" + handover.copy + L"\" /" + kSwitchFrom + L" \"" +
                             FolderOf(handover.program) + L"\" /" + kSwitchOriginal + L" " +
                             HandleText(self) + L" /" + kSwitchResult + L" " + HandleText(write);
  if (!handover.moved.empty()) {
    commandLine += L" /" + std::wstring(kSwitchMoved) + L" \"" + handover.moved + L"\"";
  }
  if (silent) commandLine += L" /" + std::wstring(kSwitchSilent) + L" true";
  // The language chosen from a switch goes on as its clean tag, without quotation marks,
  // which the switch table would leave in the value before it.
  if (!LanguageSwitch(GetCommandLineW()).empty()) commandLine += L" /LANG=" + HostLanguage();
  commandLine += ForwardedSwitches();
  // The original must not keep the product folder as its current folder.
  SetCurrentDirectoryW(handover.folder.c_str());
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(handover.copy.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                      handover.folder.c_str(), &startup, &process)) {
    return false;
  }
  handover.copyProcess.Reset(process.hProcess);
  CloseHandle(process.hThread);
  handover.resultWrite.Reset();
  handover.self.Reset();
  handover.copyFile.Reset();
  return true;
}

// The copy writes one exit code into the pipe; when it ends without one (a script error ended
// it), its own exit code counts.
unsigned WaitForResult(const Handover& handover) {
  DWORD code = 0;
  DWORD read = 0;
  if (ReadFile(handover.resultRead.Get(), &code, sizeof(code), &read, nullptr) &&
      read == sizeof(code)) {
    return code;
  }
  WaitForSingleObject(handover.copyProcess.Get(), INFINITE);
  GetExitCodeProcess(handover.copyProcess.Get(), &code);
  return code == kUninstallRemoved ? static_cast<DWORD>(kUninstallScriptFailed) : code;
}

// An elevated uninstaller runs only as the program its installation wrote (or one that only
// administrators can have written); false names it in `failedFile` and sets `untrusted`.
bool IsTrustedProgram(const std::wstring& program, std::wstring& failedFile, bool& untrusted) {
  constexpr size_t kMaxProgramSize = 256u << 20;
  const std::wstring name = program.substr(program.find_last_of(L'\\') + 1);
  std::string bytes;
  std::wstring reason;
  const InstallFileRead read = ReadInstallFile(FolderOf(program), name, kMaxProgramSize, bytes, reason);
  if (read == InstallFileRead::kRead) return true;
  DebugLine(L"%s\r\n", reason.c_str());
  failedFile = name;
  untrusted = read == InstallFileRead::kUntrusted;
  return false;
}

// Starts the uninstaller again with this run's command line and ends with its exit code;
// when the program is gone (the undone installation had written it), there is nothing left
// to remove.
unsigned RunAgain(const std::wstring& program) {
  if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) return kUninstallRemoved;
  std::wstring commandLine = GetCommandLineW();
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return kUninstallRefused;
  }
  CloseHandle(process.hThread);
  UniqueHandle running(process.hProcess);
  WaitForSingleObject(running.Get(), INFINITE);
  DWORD code = kUninstallRefused;
  GetExitCodeProcess(running.Get(), &code);
  return code;
}

}  // namespace

unsigned RunOriginal(bool silent) {
  // Nothing has changed while the original runs: a script error in a chunk is a refusal.
  SetScriptEndExitCode(kUninstallRefused);
  Handover handover;
  handover.program = ModulePath();
  const std::wstring productFolder = FolderOf(handover.program);
  // An installation into this folder that a killed run left halfway is undone before anything
  // here is read; what it changed may have been this very uninstaller and its chunks, so a
  // fresh run takes over.
  if (InstallJournal::RecoverAbandonedIn(productFolder)) return RunAgain(handover.program);
  std::wstring failedFile;
  bool untrusted = false;
  const bool loaded = LoadUninstallChunks(productFolder, false, failedFile, untrusted);
  ChooseScriptLanguage(LanguageSwitch(GetCommandLineW()));
  const UninstallMessages messages(silent, ProductName());
  if (!loaded || !IsTrustedProgram(handover.program, failedFile, untrusted)) {
    if (untrusted) {
      messages.RefuseUntrustedFile(failedFile);
    } else {
      messages.RefuseDamagedChunk(failedFile);
    }
    return kUninstallRefused;
  }
  UniqueHandle instance;
  if (!TakeInstance(productFolder, instance)) {
    messages.RefuseSecondUninstaller();
    return kUninstallRefused;
  }
  if (!messages.ConfirmRemoval()) {
    DebugLine(L"uninstall cancelled\r\n");
    return kUninstallCancelled;
  }
  if (!CreatePrivateFolder(TempFolder(),
                           L"QLMUninstall-" + std::to_wstring(GetCurrentProcessId()) + L"-",
                           handover.folder)) {
    messages.RefuseTemporaryCopy(GetLastError());
    return kUninstallRefused;
  }
  if (!StartCopy(handover, silent)) {
    const DWORD error = GetLastError();
    handover.Undo();
    messages.RefuseTemporaryCopy(error);
    return kUninstallRefused;
  }
  const unsigned code = WaitForResult(handover);
  if (code != kUninstallRemoved && code != kUninstallRemovedRestartRequired) {
    handover.Undo();
    if (code != kUninstallRefused) messages.Failed(code);
  }
  return code;
}
