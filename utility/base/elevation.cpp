/*
 * Decides elevation from the process token's elevation flag, and falls back to Administrators
 * membership where that flag cannot be queried.
 */
#include "elevation.h"

#include <windows.h>

#include "scopeguard.h"

bool ProcessIsElevated() {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return false;
  UniqueHandle token(rawToken);
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  if (GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof(elevation), &size)) {
    return elevation.TokenIsElevated != 0;
  }
  // The membership check passes a null token, so it tests the token the calling thread acts with,
  // not `token`.
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof(sid);
  BOOL member = FALSE;
  return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &sidSize) &&
         CheckTokenMembership(nullptr, sid, &member) && member;
}
