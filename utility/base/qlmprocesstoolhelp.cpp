/*
 * Finds, inspects and ends processes. ProcessToolHelp takes one process snapshot at construction
 * and answers name lookups from it. It builds a map from NT device names to drive names on first
 * use, for rewriting device paths. The free functions each walk a fresh snapshot. They filter by
 * executable name, open a candidate, read its image path through ProcessImagePath, and compare
 * that path with the wanted file or folder before ending the process. KillProcess and
 * EndProcessesInFolder hold SeDebugPrivilege only while they run, through PrivilegeScope.
 */
#include "qlmprocesstoolhelp.h"

#include <tlhelp32.h>

#include <algorithm>

#include "debugoutput.h"
#include "pathcompare.h"
#include "scopeguard.h"

namespace {

constexpr wchar_t kSourceFile[] = L"qlmprocesstoolhelp";

// EnumWindows callback that receives the process id through its LPARAM. It returns TRUE so that
// every top-level window is visited, since one process can own several.
BOOL CALLBACK CloseWindowsOfProcess(HWND window, LPARAM pid) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(pid)) {
    // Both requests are posted, not sent, so an unresponsive window cannot block the caller. The
    // window may react to either one.
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

// Enables a privilege of the process's token while it lives, then gives it back the state it
// had, so that no program started later inherits it enabled.
class PrivilegeScope {
 public:
  // If the token cannot be opened, adjusted_ stays false and the destructor does nothing.
  explicit PrivilegeScope(const wchar_t* privilege) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
      return;
    }
    token_.Reset(token);
    TOKEN_PRIVILEGES enable = {};
    enable.PrivilegeCount = 1;
    enable.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // previous_ receives the privilege's earlier state, which is what the destructor restores.
    DWORD size = sizeof(previous_);
    // adjusted_ is true only when both the lookup and the adjustment succeeded, so the destructor
    // never applies a previous_ that was never filled.
    adjusted_ = LookupPrivilegeValueW(nullptr, privilege, &enable.Privileges[0].Luid) &&
                AdjustTokenPrivileges(token_.Get(), FALSE, &enable, sizeof(enable), &previous_,
                                      &size);
  }
  ~PrivilegeScope() {
    // Passing previous_ back restores the state recorded by the constructor.
    if (adjusted_) AdjustTokenPrivileges(token_.Get(), FALSE, &previous_, 0, nullptr, nullptr);
  }
  PrivilegeScope(const PrivilegeScope&) = delete;
  PrivilegeScope& operator=(const PrivilegeScope&) = delete;

 private:
  // Kept open for the destructor's restoring call.
  UniqueHandle token_;
  TOKEN_PRIVILEGES previous_ = {};
  bool adjusted_ = false;
};

// Asks the windows of the process to close, waits up to 3 s, terminates it with exit code 0
// and waits 3 s more; true when it has ended. The caller's handle keeps the id from passing
// to another process meanwhile.
bool EndOpenedProcess(HANDLE process, DWORD pid) {
  EnumWindows(CloseWindowsOfProcess, static_cast<LPARAM>(pid));
  // Terminating only after the 3 s wait gives the windows a chance to close on their own.
  if (WaitForSingleObject(process, 3000) != WAIT_OBJECT_0) TerminateProcess(process, 0);
  // A second wait is needed because TerminateProcess returns before the process has fully ended.
  return WaitForSingleObject(process, 3000) == WAIT_OBJECT_0;
}

// Compares the name exactly with each candidate, ignoring case. An empty list matches nothing.
bool IsNamed(const std::wstring& name, const std::vector<std::wstring>& names) {
  return std::any_of(names.begin(), names.end(), [&name](const std::wstring& candidate) {
    return _wcsicmp(name.c_str(), candidate.c_str()) == 0;
  });
}

}  // namespace

bool IsNamedProgramInFolder(const std::wstring& image, const std::wstring& folder,
                            const std::vector<std::wstring>& names) {
  const std::wstring path = NormalisedPath(image);
  // A normalised path always contains a backslash, so the substring is the file name. The name is
  // checked before the costlier folder comparison.
  return !path.empty() && IsNamed(path.substr(path.find_last_of(L'\\') + 1), names) &&
         IsSameOrInside(path, folder);
}

bool IsDriveOrUncPath(const std::wstring& path) {
  // Setting bit 0x20 lowers an ASCII capital, so 'C' (0x43) becomes 'c' (0x63). Characters that
  // are not letters fail the range test below.
  const wchar_t letter = path.empty() ? 0 : (path[0] | 0x20);
  const bool drive = path.size() >= 3 && letter >= L'a' && letter <= L'z' && path[1] == L':' &&
                     path[2] == L'\\';
  // "\\server\share\...", but not the "\\?\" and "\\.\" forms of device paths.
  const bool unc = path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' &&
                   path[2] != L'.';
  return drive || unc;
}

std::wstring ProcessImagePath(HANDLE process) {
  wchar_t path[MAX_PATH] = {};
  DWORD units = MAX_PATH;
  if (!QueryFullProcessImageNameW(process, 0, path, &units)) return std::wstring();
  // units now holds the length without the terminating null.
  const std::wstring image(path, units);
  // A device path such as "\Device\HarddiskVolume2\..." is rejected here.
  return IsDriveOrUncPath(image) ? image : std::wstring();
}

// The snapshot is fixed at construction, so FindProcessId sees only processes that existed then.
ProcessToolHelp::ProcessToolHelp() : snapshot_(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)) {}

ProcessToolHelp::~ProcessToolHelp() {
  if (snapshot_ != INVALID_HANDLE_VALUE) CloseHandle(snapshot_);
}

DWORD ProcessToolHelp::FindProcessId(const std::wstring& name) const {
  // The snapshot failed to open, so no process can be found.
  if (snapshot_ == INVALID_HANDLE_VALUE) return kNoProcess;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot_, &entry); more;
       more = Process32NextW(snapshot_, &entry)) {
    // Id 0 is the system idle process, which is never a match.
    if (entry.th32ProcessID == 0) continue;
    if (lstrcmpiW(entry.szExeFile, name.c_str()) == 0) return entry.th32ProcessID;
  }
  return kNoProcess;
}

bool ProcessToolHelp::BuildDeviceMap() {
  // Called with no buffer, this returns the size needed, including the final null character.
  DWORD length = GetLogicalDriveStringsW(0, nullptr);
  std::vector<wchar_t> drives(length + 1, L'\0');
  if (length == 0 || GetLogicalDriveStringsW(length, drives.data()) == 0) {
    DebugJoinedFailureReport(L"GetLogicalDriveStrings failed", kSourceFile, __LINE__);
    return false;
  }
  // Each entry looks like "C:\" plus its null character, 4 units in all. The list ends with an
  // empty string.
  for (const wchar_t* drive = drives.data(); *drive; drive += 4) {
    // QueryDosDevice takes the drive without its backslash, for example "C:".
    std::wstring name(drive, 2);
    wchar_t device[MAX_PATH] = {};
    // Maps the device, for example "\Device\HarddiskVolume2", to "C:". A drive whose device cannot
    // be queried is left out.
    if (QueryDosDeviceW(name.c_str(), device, MAX_PATH)) deviceMap_[device] = name;
  }
  return true;
}

bool ProcessToolHelp::DevicePathToDosPath(std::wstring& path) {
  // The map is built once, on first use.
  if (deviceMap_.empty() && !BuildDeviceMap()) return false;
  size_t position = 0;
  // Finds the third backslash. In "\Device\HarddiskVolume2\Windows\app.exe" these are at indices
  // 0, 7 and 23, which gives the prefix "\Device\HarddiskVolume2".
  for (int i = 0; i < 3 && position != std::wstring::npos; ++i) {
    position = path.find(L'\\', i == 0 ? 0 : position + 1);
  }
  std::wstring prefix = position == std::wstring::npos ? std::wstring() : path.substr(0, position);
  // A path with fewer than three backslashes has no device prefix, so it is left as it is.
  if (prefix.empty()) return true;
  // A volume without a drive letter keeps its device path: dropping the prefix would turn
  // the rest into a path on the current drive.
  const auto drive = deviceMap_.find(prefix);
  if (drive == deviceMap_.end()) return false;
  // The example path becomes "C:\Windows\app.exe".
  path.replace(0, prefix.size(), drive->second);
  return true;
}

bool KillProcess(DWORD pid) {
  // Id 0 is never opened and counts as ended.
  if (pid == 0) return true;
  // The privilege lets processes of other accounts be opened. It is restored when debug leaves
  // scope.
  PrivilegeScope debug(L"SeDebugPrivilege");
  UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid));
  // OpenProcess fails with ERROR_INVALID_PARAMETER when no process has that id, so the process has
  // already ended.
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
  return EndOpenedProcess(process.Get(), pid);
}

int EndProcessesInFolder(const std::wstring& folder, const std::vector<std::wstring>& names,
                         std::wstring& failed) {
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  PrivilegeScope debug(L"SeDebugPrivilege");
  int ended = 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
       more = Process32NextW(snapshot.Get(), &entry)) {
    const DWORD pid = entry.th32ProcessID;
    // Skips the idle process and this process itself.
    if (pid == 0 || pid == GetCurrentProcessId()) continue;
    // A program started through its short (8.3) path carries the short name ("APPLIC~1.EXE"):
    // its long name is known once its image is.
    const bool shortName = wcschr(entry.szExeFile, L'~') != nullptr;
    if (!shortName && !IsNamed(entry.szExeFile, names)) continue;
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE |
                                         SYNCHRONIZE, FALSE, pid));
    // A process that may be looked at but not ended is reported when it is one of ours.
    const bool endable = static_cast<bool>(process);
    // This second handle can only query. It lets the image path be read, so that an unendable
    // process of ours is still found and reported.
    if (!endable) process.Reset(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) continue;
    const std::wstring image = ProcessImagePath(process.Get());
    // The image path, not the snapshot name, decides whether the process is one of ours.
    if (!IsNamedProgramInFolder(image, folder, names)) continue;
    // The walk stops at the first failure. Processes ended before it stay ended.
    if (!endable || !EndOpenedProcess(process.Get(), pid)) {
      failed = NormalisedPath(image);
      return -1;
    }
    ++ended;
  }
  return ended;
}

// Unlike PrivilegeScope, this keeps no earlier state. The change lasts until it is reversed by
// another call.
bool EnablePrivilege(const wchar_t* privilege, bool enable) {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &rawToken)) {
    DebugJoinedFailureReport(L"OpenProcessToken failed!", kSourceFile, __LINE__);
    return false;
  }
  UniqueHandle token(rawToken);
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  if (!LookupPrivilegeValueW(nullptr, privilege, &privileges.Privileges[0].Luid)) {
    DebugJoinedFailureReport(L"LookupPrivilegeValue failed!", kSourceFile, __LINE__);
    return false;
  }
  // An attribute of 0 disables the privilege.
  privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  if (!AdjustTokenPrivileges(token.Get(), FALSE, &privileges, sizeof(privileges), nullptr,
                             nullptr)) {
    DebugJoinedFailureReport(L"AdjustTokenPrivileges failed!", kSourceFile, __LINE__);
    return false;
  }
  return true;
}

// For each process, the paths are tried in order until one matches or the process cannot be
// opened.
void TerminateProcessesByPath(const std::vector<std::wstring>& paths) {
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
       more = Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ProcessID == 0) continue;
    for (const std::wstring& path : paths) {
      // The image name filters cheaply; only a process of that name, or of a short (8.3)
      // name, is opened and asked for its full image path.
      const size_t slash = path.find_last_of(L"\\/");
      const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
      if (_wcsicmp(entry.szExeFile, name.c_str()) != 0 && !wcschr(entry.szExeFile, L'~')) continue;
      UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE,
                                       FALSE, entry.th32ProcessID));
      // A process that cannot be opened is not tried against the remaining paths.
      if (!process) break;
      const std::wstring image = ProcessImagePath(process.Get());
      if (!image.empty() && SamePath(image, path)) {
        // No window is asked to close first, unlike KillProcess, and the call does not wait for
        // the process to end.
        TerminateProcess(process.Get(), 10000);
        break;
      }
    }
  }
}
