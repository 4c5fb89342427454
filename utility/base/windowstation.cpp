/*
 * Decides whether the process's window station can be seen by a user. A test can install a
 * replacement check in g_check. Each call reads the check atomically, so the replacement may be
 * set or cleared from any thread.
 */
#include "windowstation.h"

#include <windows.h>

#include <atomic>

namespace {

// Null means the system is asked.
std::atomic<WindowStationCheck> g_check{nullptr};

bool SystemSaysInteractive() {
  // The station handle belongs to the process and is not closed.
  HWINSTA station = GetProcessWindowStation();
  USEROBJECTFLAGS flags = {};
  DWORD needed = 0;
  if (station == nullptr ||
      !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof(flags), &needed)) {
    // When the flags cannot be read, the station counts as interactive.
    return true;
  }
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace

bool IsInteractiveWindowStation() {
  WindowStationCheck check = g_check.load();
  return check != nullptr ? check() : SystemSaysInteractive();
}

void SetWindowStationCheck(WindowStationCheck check) { g_check.store(check); }
