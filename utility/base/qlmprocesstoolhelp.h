// Process tools: a process snapshot with lookup by executable name, NT device paths turned
// into drive-letter paths, ending processes and enabling privileges.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

class ProcessToolHelp {
 public:
  ProcessToolHelp();  // takes the process snapshot
  virtual ~ProcessToolHelp();
  ProcessToolHelp(const ProcessToolHelp&) = delete;
  ProcessToolHelp& operator=(const ProcessToolHelp&) = delete;

  // Id of the first process whose executable name equals `name` ignoring case, or -1.
  DWORD FindProcessId(const std::wstring& name) const;
  // Replaces the NT device prefix of `path` (\Device\HarddiskVolume2) with its drive name;
  // false for a device without a drive letter, whose path has no drive-letter form.
  bool DevicePathToDosPath(std::wstring& path);
  bool BuildDeviceMap();

 private:
  HANDLE snapshot_;
  std::map<std::wstring, std::wstring> deviceMap_;
};

constexpr DWORD kNoProcess = static_cast<DWORD>(-1);

// Asks the process's windows to close, then terminates it; true when it is gone.
bool KillProcess(DWORD pid);
bool EnablePrivilege(const wchar_t* privilege, bool enable);
// Terminates (exit code 10000) every process whose image file is one of `paths`. A process
// whose image path cannot be read is left alone: a name alone does not make it one of ours.
void TerminateProcessesByPath(const std::vector<std::wstring>& paths);

// Ends, as KillProcess does, every process but this one whose executable name is among
// `names` (ignoring case) and whose image file lies inside `folder`, paths compared in their
// full, long form. Each process is checked and ended through one handle, so that its id
// cannot pass to another process in between. A process whose image cannot be read, or lies
// on a volume without a drive letter, is left alone. Returns the number of processes ended,
// or -1 with the image of the first that could not be ended in `failed`.
int EndProcessesInFolder(const std::wstring& folder, const std::vector<std::wstring>& names,
                         std::wstring& failed);

// True when the program file `image` is one of `names` (file names, ignoring case) and lies
// inside `folder`, both taken in their full, long form: "C:\PROGRA~1\Product\APP~1.EXE" is
// "App Runner.exe" in "C:\Program Files\Product".
bool IsNamedProgramInFolder(const std::wstring& image, const std::wstring& folder,
                            const std::vector<std::wstring>& names);

// The image path of a process as a drive-letter or UNC path; empty when it cannot be read or
// has no such form (the device path of a volume without a drive letter), so that it is never
// taken for a path on the current drive.
std::wstring ProcessImagePath(HANDLE process);
bool IsDriveOrUncPath(const std::wstring& path);
