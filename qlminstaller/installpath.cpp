/*
 * Handles the welcome view's install folder. A $name$ placeholder in the folder text is filled
 * from a script global, and the shell's folder picker proposes a start folder and appends the
 * product's base folder name to the choice. RunInstallChecks then validates the typed folder in a
 * fixed order: it refuses a drive root or anything inside the Windows folder, creates the folder
 * through shell32 with the creation recorded in the install journal, writes the edit's and
 * options' globals, creates an optional backup folder the same way, and compares the drive's free
 * space with global_need_disk_space. Any failing check shows a message box and returns false.
 */
#include "installpath.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <cwchar>
#include <vector>

#include "debugoutput.h"
#include "hosttexts.h"
#include "installjournal.h"
#include "messagebox.h"
#include "pathcompare.h"
#include "procaddress.h"
#include "qlmscriptengine.h"
#include "scopeguard.h"
#include "stringconv.h"
#include "uicontrol.h"
#include "uioption.h"

namespace {

// shell32's SHCreateDirectory, exported by ordinal.
constexpr WORD kCreateDirectoryOrdinal = 165;

// Cuts a path to at most MAX_PATH characters and removes its last component.
std::wstring ParentFolder(const std::wstring& path) {
  wchar_t buffer[MAX_PATH + 1] = {};
  // lstrcpyn copies at most MAX_PATH characters plus the terminator, so a longer path is cut
  // before its last component is removed.
  lstrcpynW(buffer, path.c_str(), MAX_PATH + 1);
  PathRemoveFileSpecW(buffer);
  return buffer;
}

std::wstring ProgramFilesFolder() {
  wchar_t folder[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder);
  return folder;
}

// The picker's start folder: the folder itself, its parent, or the program-files folder.
std::wstring StartFolder(const std::wstring& text) {
  std::wstring folder = text.empty() ? L"$global_install_path$" : text;
  // Tried in turn: "C:\Apps\Prod" when it exists, else "C:\Apps" when that exists, else the
  // program-files folder.
  if (!PathFileExistsW(folder.c_str())) {
    folder = ParentFolder(folder);
    if (!PathFileExistsW(folder.c_str())) folder = ProgramFilesFolder();
  }
  return folder;
}

// Makes the folder the dialog's default and current folder.
void SetDialogFolder(IFileDialog* dialog, const std::wstring& folder) {
  PIDLIST_ABSOLUTE list = nullptr;
  // A folder the shell cannot parse leaves the dialog at its own default folder.
  if (FAILED(SHParseDisplayName(folder.c_str(), nullptr, &list, 0, nullptr))) return;
  ComRef<IShellItem> item;
  if (SUCCEEDED(SHCreateItemFromIDList(list, IID_IShellItem, item.OutVoid()))) {
    dialog->SetDefaultFolder(item.Get());
    dialog->SetFolder(item.Get());
  }
  CoTaskMemFree(list);
}

// The chosen folder, or empty when the user cancelled or it has no file-system path.
std::wstring ShowFolderDialog(HWND owner, const std::wstring& start) {
  ComRef<IFileDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                              dialog.OutVoid()))) {
    return std::wstring();
  }
  SetDialogFolder(dialog.Get(), start);
  // FOS_PICKFOLDERS makes the dialog choose folders instead of files.
  dialog->SetOptions(FOS_PICKFOLDERS);
  if (FAILED(dialog->Show(owner))) return std::wstring();
  ComRef<IShellItem> result;
  if (FAILED(dialog->GetResult(result.Out()))) return std::wstring();
  PWSTR path = nullptr;
  // A shell location with no file-system path fails here and is treated like a cancel.
  if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) {
    return std::wstring();
  }
  std::wstring chosen = path;
  // The path is allocated by the shell with the COM allocator, so it is copied and then freed with
  // CoTaskMemFree.
  CoTaskMemFree(path);
  return chosen;
}

void ShowBox(HWND owner, const std::wstring& text, const char* captionKey, UINT icon) {
  ShowMessageBox(owner, text.c_str(), HostText(captionKey).c_str(), MB_OK | icon);
}

CControlUI* CollectOptions(CControlUI* control, void* data) {
  // Used with UIFIND_ALL: each control of class OptionUI is added to the vector passed as data,
  // and returning null reports no match.
  if (lstrcmpW(control->GetClass(), L"OptionUI") == 0) {
    static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  }
  return nullptr;
}

}  // namespace

void PrepareFolderText(CControlUI* edit) {
  if (edit == nullptr) return;
  std::wstring text = edit->GetText();
  DebugLine(L"%s", text.c_str());
  if (text.empty()) return;
  // Only the first pair of $ signs is used: "$global_install_path$\Prod" names
  // global_install_path, and every occurrence of "$global_install_path$" is then replaced.
  size_t first = text.find(L'$');
  if (first == std::wstring::npos) return;
  size_t second = text.find(L'$', first + 1);
  if (second == std::wstring::npos) return;
  const std::wstring placeholder = text.substr(first, second - first + 1);
  const std::wstring name = text.substr(first + 1, second - first - 1);
  DebugLine(L"%s", name.c_str());
  std::wstring value = QLMScriptEngine::Instance().GetGlobalString(WideToAnsi(name).c_str());
  // An unset or empty global leaves the text unchanged, placeholder included.
  if (value.empty()) return;
  ReplaceAll(text, placeholder, value);
  edit->SetText(text);
  DebugLine(L"%s", L"-----------------------------");
  DebugLine(L"%s", text.c_str());
  DebugLine(L"%s", L"-----------------------------");
}

bool CheckDir(const std::wstring& folder, const std::wstring& baseName) {
  DebugLine(L"CheckDir %s, %s", folder.c_str(), baseName.c_str());
  // Only the last component is compared, case-sensitively: "D:\Games\Prod" matches "Prod", but
  // "D:\Games\Prod\" ends in an empty component and does not.
  size_t separator = folder.find_last_of(L"\\/");
  std::wstring last = separator == std::wstring::npos ? folder : folder.substr(separator + 1);
  return last == baseName;
}

void PickInstallFolder(HWND owner, CControlUI* edit) {
  if (edit == nullptr) return;
  std::wstring start = StartFolder(edit->GetText());
  DebugLine(L"%s", start.c_str());
  std::wstring chosen = ShowFolderDialog(owner, start);
  if (chosen.empty()) return;
  std::wstring baseName = QLMScriptEngine::Instance().GetGlobalString("global_install_basepath");
  edit->SetText(CompleteChosenFolder(chosen, baseName));
}

std::wstring CompleteChosenFolder(const std::wstring& chosen, const std::wstring& baseName) {
  if (CheckDir(chosen, baseName)) return chosen;
  std::wstring completed = chosen;
  // "D:\Games" becomes "D:\Games\Prod", "D:\" becomes "D:\Prod", and "D:\Games\Prod" is returned
  // unchanged above.
  if (completed.empty() || (completed.back() != L'\\' && completed.back() != L'/')) {
    completed += L'\\';
  }
  return completed + baseName;
}

bool IsUsableFolder(const std::wstring& path) {
  // A path with no drive letter, such as a relative or network path, is refused at once.
  if (PathGetDriveNumberW(path.c_str()) == -1) return false;
  using CreateDirectoryFunction = int(WINAPI*)(HWND, const wchar_t*);
  auto create = LookUpFunction<CreateDirectoryFunction>(
      GetModuleHandleW(L"shell32.dll"), MAKEINTRESOURCEA(kCreateDirectoryOrdinal));
  if (create == nullptr) return false;
  // The folders made here are the installation's: undone with it, and recorded for removal.
  if (!InstallJournal::Instance().BeforeNewFolder(path)) return false;
  int result = create(nullptr, path.c_str());
  // A folder that already exists counts as usable, as does a newly created one.
  return result == ERROR_SUCCESS || result == ERROR_FILE_EXISTS || result == ERROR_ALREADY_EXISTS;
}

unsigned long long RequiredDiskSpace(const std::wstring& text) {
  const wchar_t* p = text.c_str();
  while (*p == L' ' || *p == L'\t') ++p;
  // Leading spaces and tabs are skipped, and digits are read up to the first other character: "
  // 5000000 bytes" gives 5000000, and "abc" gives 0, which any drive passes.
  if (*p < L'0' || *p > L'9') {
    DebugLine(L"global_need_disk_space is no number: %s", text.c_str());
    return 0;
  }
  unsigned long long value = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) value = value * 10 + static_cast<unsigned>(*p - L'0');
  return value;
}

std::wstring DiskSpaceMessage(unsigned long long required) {
  // Single precision, as the message has always been computed.
  float megabytes = static_cast<float>(required) * 0.0009765625f * 0.0009765625f;
  wchar_t size[64];
  _snwprintf(size, 64, L"%0.2f", static_cast<double>(megabytes));
  size[63] = 0;
  return HostText("path.no_space", {{L"size", size}});
}

bool IsProtectedFolder(const std::wstring& path) {
  // "D:" alone names the current folder of drive D; as a typed folder it means the drive.
  if (path.size() == 2 && PathGetDriveNumberW(path.c_str()) >= 0) return true;
  const std::wstring full = NormalisedPath(path);
  // A path that normalises to nothing, or to a drive root, is protected.
  if (full.empty() || PathIsRootW(full.c_str())) return true;
  wchar_t windows[MAX_PATH] = {};
  const UINT units = GetWindowsDirectoryW(windows, MAX_PATH);
  // The Windows folder and everything inside it are protected; if its path cannot be read within
  // MAX_PATH units, this test is skipped.
  return units != 0 && units < MAX_PATH && IsSameOrInside(full, windows);
}

bool CheckFolderPlace(HWND owner, const std::wstring& folder) {
  // Refused before anything is created: an uninstall that removes what the installation wrote
  // there would be removing from a drive's root or from the system itself.
  if (IsProtectedFolder(folder)) {
    ShowBox(owner, HostText("path.protected"), "path.protected.caption", MB_ICONINFORMATION);
    return false;
  }
  if (!IsUsableFolder(folder)) {
    ShowBox(owner, HostText("path.invalid"), "path.invalid.caption", MB_ICONWARNING);
    return false;
  }
  return true;
}

bool CheckFreeSpace(HWND owner, const std::wstring& folder) {
  ULARGE_INTEGER available = {};
  ULARGE_INTEGER total = {};
  ULARGE_INTEGER free = {};
  std::wstring drive = folder.substr(0, 2);
  unsigned long long freeBytes =
      GetDiskFreeSpaceExW(drive.c_str(), &available, &total, &free) ? free.QuadPart : 0;
  unsigned long long required =
      RequiredDiskSpace(QLMScriptEngine::Instance().GetGlobalString("global_need_disk_space"));
  if (freeBytes >= required) return true;
  ShowBox(owner, DiskSpaceMessage(required), "path.no_space.caption", MB_ICONINFORMATION);
  return false;
}

bool RunInstallChecks(HWND owner, CControlUI* edit, CControlUI* welcomeView) {
  if (edit == nullptr) return false;
  QLMScriptEngine& engine = QLMScriptEngine::Instance();
  std::wstring folder = edit->GetText();
  // The place check creates the folder, so it exists before any global is written below.
  if (!CheckFolderPlace(owner, folder)) return false;
  wchar_t trimmed[MAX_PATH + 1] = {};
  lstrcpynW(trimmed, folder.c_str(), MAX_PATH + 1);
  // A trailing backslash is dropped, so "D:\Games\Prod\" is stored and checked as "D:\Games\Prod".
  PathRemoveBackslashW(trimmed);
  folder = trimmed;

  // The edit's user data names the global that receives the folder; empty user data writes
  // nothing.
  if (!edit->GetUserData().empty()) {
    engine.SetGlobalString(WideToAnsi(edit->GetUserData()).c_str(), folder);
  }
  std::vector<CControlUI*> options;
  if (welcomeView != nullptr) welcomeView->FindControl(CollectOptions, &options, UIFIND_ALL);
  for (CControlUI* control : options) {
    // An option without a global name has nothing to write.
    if (control->GetUserData().empty()) continue;
    auto* option = static_cast<COptionUI*>(control->GetInterface(L"Option"));
    engine.SetGlobalBoolean(WideToAnsi(control->GetUserData()).c_str(), option->IsSelected());
  }

  // A backup path set in the script is created the same way; an empty one skips this check.
  std::wstring backup = engine.GetGlobalString("BackUpPath");
  if (!backup.empty()) {
    DebugLine(L"backpath = %s", backup.c_str());
    if (!IsUsableFolder(backup)) {
      ShowBox(owner, HostText("path.invalid_backup"), "path.invalid.caption", MB_ICONWARNING);
      return false;
    }
  }

  // Globals written above stay set even when the free-space check refuses the run.
  return CheckFreeSpace(owner, folder);
}
