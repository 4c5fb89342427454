// Stands in for an installed product: appends its command line and whether its token has the
// debug privilege enabled (a line "debug privilege enabled" or "... not enabled") to the file
// named by the environment variable QLM_TEST_LAUNCH_RECORD and ends.
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

bool DebugPrivilegeEnabled() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  LUID debug = {};
  DWORD size = 0;
  GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  bool enabled = false;
  if (LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &debug) &&
      GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
      const LUID_AND_ATTRIBUTES& entry = privileges->Privileges[i];
      if (entry.Luid.LowPart == debug.LowPart && entry.Luid.HighPart == debug.HighPart) {
        enabled = (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
      }
    }
  }
  CloseHandle(token);
  return enabled;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  wchar_t path[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"QLM_TEST_LAUNCH_RECORD", path, MAX_PATH) == 0) return 1;
  // Everything is known before the file appears: the tests read it once it exists.
  const wchar_t* debug = DebugPrivilegeEnabled() ? L"enabled" : L"not enabled";
  FILE* file = _wfopen(path, L"a, ccs=UTF-8");
  if (file == nullptr) return 2;
  fwprintf(file, L"%ls\ndebug privilege %ls\n", GetCommandLineW(), debug);
  fclose(file);
  return 0;
}
