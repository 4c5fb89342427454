// QLMInstaller's entry with the window-station check answering "not interactive", as in a
// deployment tool's SYSTEM session. Wine's window station is always interactive, so the
// decision is tested through this seam.
#include <windows.h>

#include "safelibrary.h"
#include "startup.h"
#include "windowstation.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  RestrictLibrarySearch();
  SetWindowStationCheck([] { return false; });
  return static_cast<int>(RunInstaller(instance));
}
