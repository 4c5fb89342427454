/*
 * Runs the sign command on Windows, either as a program started directly or, under Wine, as a
 * Linux /bin/sh command line. RunSignCommand looks up two Wine-only exports on every call. It
 * takes the Linux route only when both are found and the command starts with "/"; that route
 * converts the file to its Linux path and spawns the shell through Wine. Both routes turn a
 * nonzero exit code into the same message through Failed.
 */
#include <windows.h>

#include "procaddress.h"
#include "scopeguard.h"
#include "signcommand.h"
#include "stringconv.h"
#include "texttools.h"

namespace {

// Always returns false, so that a caller can write `code == 0 || Failed(...)` as its result.
bool Failed(const std::string& command, unsigned long code, std::string& error) {
  error = "sign command failed with exit code " + std::to_string(code) + ": " + command;
  return false;
}

// Wine starts a Linux program through CreateProcess without a process handle, so its exit
// code cannot be read; Wine's own spawn function waits for the program and returns it.
using WineSpawn = long(__cdecl*)(char* const argv[], int wait);
using WineUnixFileName = char*(__cdecl*)(const wchar_t* path);

struct WineHost {
  WineSpawn spawn = nullptr;
  WineUnixFileName unixFileName = nullptr;
};

WineHost FindWineHost() {
  WineHost host;
  // GetModuleHandleW only looks at modules already loaded. A null from either lookup sends every
  // command down RunProgram.
  host.spawn = LookUpFunction<WineSpawn>(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp");
  host.unixFileName = LookUpFunction<WineUnixFileName>(GetModuleHandleW(L"kernel32.dll"),
                                                        "wine_get_unix_file_name");
  return host;
}

bool RunOnLinuxHost(const WineHost& host, const std::string& command, const std::string& file,
                    std::string& error) {
  // The path comes back in a process-heap buffer. It is freed with HeapFree right after quoting,
  // before any later step could return.
  char* unixPath = host.unixFileName(Utf8ToWide(file.c_str()).c_str());
  if (unixPath == nullptr) {
    error = "no Linux path for " + file;
    return false;
  }
  const std::string quoted = ShellQuoted(unixPath);
  HeapFree(GetProcessHeap(), 0, unixPath);
  std::string line = command;
  ReplaceAllText(line, "{file}", quoted);
  char shell[] = "/bin/sh";
  char option[] = "-c";
  char* const argv[] = {shell, option, &line[0], nullptr};
  // With `wait` set to 1, the call returns the program's exit status, so 0 means the command
  // succeeded.
  const long status = host.spawn(argv, 1);
  return status == 0 || Failed(command, static_cast<unsigned long>(status), error);
}

bool RunProgram(const std::string& command, const std::string& file, std::string& error) {
  std::string utf8 = command;
  ReplaceAllText(utf8, "{file}", "\"" + file + "\"");
  std::wstring line = Utf8ToWide(utf8.c_str());
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    error = "cannot start the sign command (error " + std::to_string(GetLastError()) + "): " +
            command;
    return false;
  }
  // UniqueHandle closes the process handle on every return. The thread handle is not needed, so it
  // is closed at once.
  UniqueHandle processHandle(process.hProcess);
  CloseHandle(process.hThread);
  // `code` starts at 1, so a failed GetExitCodeProcess still counts as a failed command.
  DWORD code = 1;
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &code);
  return code == 0 || Failed(command, code, error);
}

}  // namespace

bool RunSignCommand(const std::string& command, const std::string& file, std::string& error) {
  const WineHost host = FindWineHost();
  if (host.spawn && host.unixFileName && !command.empty() && command[0] == '/') {
    return RunOnLinuxHost(host, command, file, error);
  }
  return RunProgram(command, file, error);
}
